#pragma once

#include <QMessageBox>
#include <QString>

class QLabel;

// The application's error box: the message, an error icon and an OK button. A message that fits
// looks as in any message box. A longer one is wrapped, anywhere in a word too long for a line,
// and what does not fit on the box's screen is left out of the middle, marked by "…", so that
// the box and its button stay on the screen; the message itself stays whole for Ctrl+C, which
// copies the box, and for a screen reader.
class TErrorBox : public QMessageBox {
public:
    TErrorBox(const QString& title, const QString& message, QWidget* owner);

    const QString& Message() const { return message_; }
    // What Ctrl+C copies: title, message and buttons between rules, as message boxes on the
    // classic desktop copy themselves.
    QString CopiedText() const;

protected:
    // Not guarded like the controls: these fail only when memory runs out, and an error box
    // could not be shown then either.
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FitToScreen();
    QLabel* MessageLabel() const;

    QString message_;
};
