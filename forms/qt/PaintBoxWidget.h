#pragma once

#include "Guarded.h"

#include <QImage>
#include <QWidget>

class TCanvas;
class TPaintBox;

// A view of a canvas's pixels as an image, valid while the canvas is unchanged in size.
QImage CanvasImage(const TCanvas& canvas);

// The Qt widget behind a TPaintBox: it shows the paint box's canvas whenever Qt asks, and gives
// the paint box its device size whenever that changes.
class PaintBoxWidget : public TGuarded<QWidget> {
public:
    PaintBoxWidget(TPaintBox& paintBox, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    TPaintBox& paintBox_;
};
