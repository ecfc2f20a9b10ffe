#include "Widgets.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenu>

#include <limits>

ButtonWidget::ButtonWidget(QWidget* parent) : TGuarded(parent) {}

void ButtonWidget::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A push button outside a dialog ignores Enter; here it presses the focused button.
        if (!(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))) {
            click();
            return;
        }
        break;
    case Qt::Key_Right:
    case Qt::Key_Down:
        // Qt's buttons move among buttons only, and take Up for forwards.
        focusNextPrevChild(true);
        return;
    case Qt::Key_Left:
    case Qt::Key_Up:
        focusNextPrevChild(false);
        return;
    default:
        break;
    }
    QPushButton::keyPressEvent(event);
}

EditWidget::EditWidget(QWidget* parent) : TGuarded(parent)
{
    // QLineEdit would cut a longer text at 32767 characters without a word, and a message about
    // the text would then quote another text than the one the user gave.
    setMaxLength(std::numeric_limits<int>::max());
}

void EditWidget::SetText(const QString& text)
{
    setText(text);
    // QLineEdit leaves the caret at the end, and a text longer than the field then shows its end.
    setCursorPosition(0);
}

void EditWidget::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    // A click places the caret where it lands, and focus coming back from a popup leaves the
    // selection as it was; every other way in (Tab, the arrow keys on a button, the window's
    // activation) selects the text. Qt itself does so for Tab only.
    if (event->reason() != Qt::MouseFocusReason && event->reason() != Qt::PopupFocusReason)
        selectAll();
}

void EditWidget::contextMenuEvent(QContextMenuEvent* event)
{
    // The menu is a window of its own, which takes the application's font rather than the field's.
    QMenu* menu = createStandardContextMenu(); // a child of the field, deleted when it closes
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setFont(font());
    menu->popup(event->globalPos());
}

LabelWidget::LabelWidget(QWidget* parent) : TGuarded(parent)
{
    setTextFormat(Qt::PlainText);
}
