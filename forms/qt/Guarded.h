#pragma once

#include <QEvent>

#include <exception>

// Hands an exception that left an event handler to the application's handler, which tells the
// user. False where there is no application to take it.
bool HandToApplication(const std::exception& error);

// A widget whose event handlers may fail. Qt calls them from its own event delivery, which an
// exception must not cross (Qt is not exception-safe: what it holds on the way is leaked or left
// half done), so every event stops here: a failure goes to the application's handler, and the
// event counts as handled and goes no further, not even to the parent.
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
