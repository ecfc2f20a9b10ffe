#pragma once

#include <QString>
#include <QtGlobal>

#include <vector>

// Watches the program's start for the two ways Qt fails there without saying so in a way a user
// can act on:
// - a display that cannot be opened: Qt would end the program with an abort and advice to
//   reinstall it;
// - a thread Qt cannot start (a process at its limit of memory or threads): Qt may wait for it
//   for ever, with no window.
// Either way the program ends with exit status 1 and one line on standard error that says what
// failed: the displays Qt tried, each with where its name came from, or the thread. Qt's other
// messages are held back until the display is open, so that a failed start says nothing else; the
// watch for threads lasts until the event loop starts.
//
//     StartCheck check(argv[0]);
//     QApplication application(argc, argv);
//     check.DisplayOpened();
//     ... create the windows ...
//     check.Started();
class StartCheck {
public:
    explicit StartCheck(const char* programPath);
    ~StartCheck();
    StartCheck(const StartCheck&) = delete;
    StartCheck& operator=(const StartCheck&) = delete;

    // The display is open: passes the messages held back on to Qt's handler.
    void DisplayOpened();
    // The start is over: stops watching.
    void Started();

private:
    struct HeldMessage {
        QtMsgType Type;
        const char* File;
        int Line;
        const char* Function;
        const char* Category;
        QString Text;
    };

    static void Handle(QtMsgType type, const QMessageLogContext& context, const QString& text);
    [[noreturn]] void Report(const QString& what) const;
    QString DisplaysTried() const;
    bool PlatformPluginIsMissing() const;
    void PassOn(QtMsgType type, const QMessageLogContext& context, const QString& text) const;
    void PassOnHeld();

    QString programName_;
    QtMessageHandler previousHandler_;
    bool holding_ = true;
    std::vector<HeldMessage> held_;
};
