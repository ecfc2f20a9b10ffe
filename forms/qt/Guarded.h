#pragma once

#include "Port.h"

#include <QEvent>

#include <exception>

// A widget whose event handlers may fail. Qt calls them from its own event delivery, which an
// exception must not cross (Qt is not exception-safe: what it holds on the way is leaked or left
// half done), so every event stops here: a failure goes to the application's handler, and the
// event counts as handled and goes no further, not even to the parent.
//
// An exception from a handler that Qt calls (keyPressEvent and the like) gets here through Qt's
// own frames (QWidget::event), which takes unwind tables for them. x86-64 and AArch64 have them for
// every function; on 32-bit ARM they exist only for code built with exceptions, and Debian's armhf
// Qt Widgets and Gui are built without: there such an exception ends the program (std::terminate)
// before it gets here. So the library lets none of its own, nor of a form's declared handlers,
// leave a handler that Qt calls: those handlers run through Application->Dispatch, which catches
// in the library's own frames (as the click on a button does, from its clicked signal).
template <class Widget>
class TGuarded : public Widget {
public:
    using Widget::Widget;

protected:
    bool event(QEvent* event) override
    {
        try {
            return Widget::event(event);
        } catch (const std::exception& error) {
            if (!HandToApplication(error))
                throw;
            event->accept();
            return true;
        }
    }
};
