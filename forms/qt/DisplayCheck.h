#pragma once

#include <QString>
#include <QtGlobal>

#include <vector>

// Watches the start of the application object for a display that cannot be opened. Qt would end
// the program there with an abort and advice to reinstall it; instead the program ends with exit
// status 1 and one line on standard error that names the display it could not open, or says that
// none is set. Qt's other messages of the start are held back until the display is open, so that
// a failed start says nothing else.
//
//     DisplayCheck displayCheck(argv[0]);
//     TApplication application(argc, argv);
//     displayCheck.Passed();
class DisplayCheck {
public:
    explicit DisplayCheck(const char* programPath);
    ~DisplayCheck();
    DisplayCheck(const DisplayCheck&) = delete;
    DisplayCheck& operator=(const DisplayCheck&) = delete;

    // The display is open: passes the messages held back on to Qt's handler and stops watching.
    void Passed();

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
    [[noreturn]] void ReportNoDisplay() const;
    bool PlatformPluginIsMissing() const;
    void PassOn();

    QString programName_;
    QtMessageHandler previousHandler_;
    std::vector<HeldMessage> held_;
};
