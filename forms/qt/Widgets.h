#pragma once

#include "Guarded.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// The Qt widgets behind the controls of StdCtrls.h.

// A push button that the keyboard drives as in a classic dialog: Enter presses it like the space
// bar, and the arrow keys move the focus through the window's tab order.
class ButtonWidget : public TGuarded<QPushButton> {
public:
    explicit ButtonWidget(QWidget* parent);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// A single-line field of any length that selects its whole text when it gets the focus in any way
// but a click.
class EditWidget : public TGuarded<QLineEdit> {
public:
    explicit EditWidget(QWidget* parent);

    // Replaces the text and shows it from its start, with the caret before its first character.
    void SetText(const QString& text);

protected:
    void focusInEvent(QFocusEvent* event) override;
    // Qt's menu of Undo, Copy, Paste and the like, in the field's font.
    void contextMenuEvent(QContextMenuEvent* event) override;
};

// A line of plain text that takes no focus.
class LabelWidget : public TGuarded<QLabel> {
public:
    explicit LabelWidget(QWidget* parent);
};
