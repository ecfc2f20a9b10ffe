#pragma once

#include "Guarded.h"

#include <QImage>
#include <QWidget>

class TCanvas;
class TPaintBox;

// A view of a canvas's pixels as an image, valid while the canvas is unchanged in size.
QImage CanvasImage(const TCanvas& canvas);

// The Qt widget behind a TPaintBox: it shows the paint box's canvas, scaled to the widget pixel by
// pixel, whenever Qt asks.
class PaintBoxWidget : public TGuarded<QWidget> {
public:
    PaintBoxWidget(TPaintBox& paintBox, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TPaintBox& paintBox_;
};
