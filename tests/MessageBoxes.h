#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <functional>

// What a modal message box showed.
struct ShownMessageBox {
    bool Shown = false;
    QString Title;
    QString Text;
    QMessageBox::Icon Icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons Buttons;
    bool ApplicationModal = false;
};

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
        seen = {true,           box->windowTitle(),     box->text(),
                box->icon(),    box->standardButtons(), box->windowModality() == Qt::ApplicationModal};
        QTest::keyClick(box, Qt::Key_Enter);
    });
    watcher.start(10);
    action();
    return seen;
}
