#pragma once

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <functional>

// What a modal message box showed.
struct ShownMessageBox {
    bool Shown = false;
    QString Title;
    QString Text; // as shown
    QString Copied; // what Ctrl+C in the box put on the clipboard
    QString Spoken; // what a screen reader reads for the message
    QMessageBox::Icon Icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons Buttons;
    bool ApplicationModal = false;
    QRect Frame; // the box with its window frame, on the screen
    QRect Screen; // the available area of the box's screen
    QRect OkButton; // on the screen
    bool OkButtonOnTop = false; // the OK button is what a click at its centre would hit
};

// The label of a message box that shows its text.
inline QLabel* MessageLabel(const QMessageBox& box)
{
    for (QLabel* label : box.findChildren<QLabel*>())
        if (label->text() == box.text())
            return label;
    return nullptr;
}

inline ShownMessageBox ReadMessageBox(QMessageBox& box)
{
    ShownMessageBox seen;
    seen.Shown = true;
    seen.Title = box.windowTitle();
    seen.Text = box.text();
    seen.Icon = box.icon();
    seen.Buttons = box.standardButtons();
    seen.ApplicationModal = box.windowModality() == Qt::ApplicationModal;
    seen.Frame = box.frameGeometry();
    seen.Screen = box.screen()->availableGeometry();
    if (QLabel* label = MessageLabel(box))
        seen.Spoken = QAccessible::queryAccessibleInterface(label)->text(QAccessible::Name);
    if (QAbstractButton* ok = box.button(QMessageBox::Ok)) {
        seen.OkButton = QRect(ok->mapToGlobal(QPoint(0, 0)), ok->size());
        seen.OkButtonOnTop = QApplication::widgetAt(seen.OkButton.center()) == ok;
    }
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(&box, Qt::Key_C, Qt::ControlModifier);
    seen.Copied = QGuiApplication::clipboard()->text();
    return seen;
}

// Performs an action that may bring up a modal message box; once one shows, reads it and
// dismisses it with Enter, as a user would.
inline ShownMessageBox AnswerMessageBox(const std::function<void()>& action)
{
    ShownMessageBox seen;
    QTimer watcher; // polls from the box's own event loop; stops with this function
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        watcher.stop();
        seen = ReadMessageBox(*box);
        QTest::keyClick(box, Qt::Key_Enter);
    });
    watcher.start(10);
    action();
    return seen;
}

// What Ctrl+C copies from a box of the application's, with one OK button.
inline QString CopiedFromBox(const QString& title, const QString& message)
{
    using namespace Qt::StringLiterals;
    const QString rule = u"---------------------------\n"_s;
    return rule + title + u'\n' + rule + message + u'\n' + rule + u"OK   \n"_s + rule;
}
