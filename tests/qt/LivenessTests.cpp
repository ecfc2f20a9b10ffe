// A long run on a real X display (see OnXvfb.sh), bare or under a window manager: the window
// answers the window manager's ping while the run holds its event loop, so that it is never taken
// for a program that hangs, and the user's clicks and keys made meanwhile wait for the run's end.
// The ping comes from a connection of the test's own to the X server, on a thread of its own, as a
// window manager's would; the input from the X server itself (xdotool).

#include "QtForms.h"
#include "SlowRunForm.h"

#include <QProcess>
#include <QTest>

#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

xcb_atom_t Atom(xcb_connection_t* connection, const char* name)
{
    const auto cookie = xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// A message of the window manager's to the window, in its WM_PROTOCOLS.
void SendProtocolMessage(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t protocol)
{
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = Atom(connection, "WM_PROTOCOLS");
    message.data.data32[0] = protocol;
    message.data.data32[1] = XCB_CURRENT_TIME;
    message.data.data32[2] = window;
    xcb_send_event(connection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
    xcb_flush(connection);
}

// Pings the window as a window manager does (_NET_WM_PING, in the window's WM_PROTOCOLS) and waits
// for its answer, the same message sent back to the root window; how long it took, if it came
// within the limit.
std::optional<std::chrono::milliseconds> Ping(xcb_window_t window, std::chrono::milliseconds limit)
{
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return std::nullopt;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const xcb_atom_t ping = Atom(connection, "_NET_WM_PING");
    // The answer goes to the root window, for the clients that listen to its structure (Qt sends
    // it so) or to its substructure (as other toolkits do).
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);

    const auto sent = std::chrono::steady_clock::now();
    SendProtocolMessage(connection, window, ping);

    std::optional<std::chrono::milliseconds> answered;
    while (!answered && std::chrono::steady_clock::now() - sent < limit) {
        std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> event(xcb_poll_for_event(connection), &std::free);
        if (!event) {
            std::this_thread::sleep_for(1ms);
            continue;
        }
        if ((event->response_type & 0x7F) != XCB_CLIENT_MESSAGE)
            continue;
        const auto* answer = reinterpret_cast<const xcb_client_message_event_t*>(event.get());
        if (answer->window == root && answer->data.data32[0] == ping && answer->data.data32[2] == window)
            answered = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - sent);
    }
    xcb_disconnect(connection);
    return answered;
}

} // namespace

class LivenessTests : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void answersThePingsDuringALongRunAndTakesInputAfterIt();

private:
    std::unique_ptr<TSlowRunForm> form_;
};

void LivenessTests::init()
{
    form_ = std::make_unique<TSlowRunForm>();
    FormWindow* window = QtWidget(form_.get());
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
}

void LivenessTests::cleanup()
{
    form_.reset();
}

void LivenessTests::answersThePingsDuringALongRunAndTakesInputAfterIt()
{
    TSlowRunForm& form = *form_;
    FormWindow* window = QtWidget(&form);
    const auto id = static_cast<xcb_window_t>(window->winId());

    const QPoint field = QtWidget(form.Edit1)->mapToGlobal(QtWidget(form.Edit1)->rect().center());

    // Once the run goes on: pings, and a click into the side's field with a key, from the X server.
    std::vector<std::optional<std::chrono::milliseconds>> answers;
    bool typed = false;
    bool runningThroughout = true;
    std::thread windowManager([&] {
        while (!form.Running)
            std::this_thread::sleep_for(1ms);
        typed = QProcess::execute(u"xdotool"_s, {u"mousemove"_s, u"--sync"_s, QString::number(field.x()),
                                                  QString::number(field.y()), u"click"_s, u"1"_s, u"key"_s, u"7"_s}) == 0;
        for (int ping = 0; ping < 3; ++ping) {
            answers.push_back(Ping(id, 2s));
            std::this_thread::sleep_for(100ms);
        }
        runningThroughout = form.Running;
    });
    QTest::mouseClick(QtWidget(form.Button1), Qt::LeftButton); // returns once the run is over
    windowManager.join();

    QVERIFY(typed);
    QCOMPARE(answers.size(), 3u);
    for (const auto& answer : answers)
        QVERIFY2(answer.has_value(), "a ping went unanswered while the run went on");
    QVERIFY2(runningThroughout, "the run ended before the pings were answered: it is not long enough to tell");
    // The key waited for the run: the run ended with the side as it was, and the field has the key
    // once the event loop runs again.
    QCOMPARE(ToQString(form.SideAtTheEnd), u"5"_s);
    QVERIFY(!QtWidget(form.Edit2)->text().isEmpty());
    QTRY_VERIFY(QtWidget(form.Edit1)->text().contains(u'7'));
}

int main(int argc, char* argv[])
{
    TApplication application(argc, argv);
    Application->Initialize();
    LivenessTests tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "LivenessTests.moc"
