#include "DisplayCheck.h"

#include <QFileInfo>

#include <cstdio>
#include <cstdlib>

namespace {

DisplayCheck* activeCheck = nullptr;

// Qt takes an empty variable for one that is not set.
bool IsSet(const char* name)
{
    return !qEnvironmentVariableIsEmpty(name);
}

// An environment variable for the message: its value quoted, or "not set".
QString Described(const char* name)
{
    return IsSet(name) ? QStringLiteral("%1=\"%2\"").arg(QLatin1StringView(name), qEnvironmentVariable(name))
                       : QStringLiteral("%1 not set").arg(QLatin1StringView(name));
}

} // namespace

DisplayCheck::DisplayCheck(const char* programPath)
    : programName_(QFileInfo(QString::fromLocal8Bit(programPath)).fileName())
{
    activeCheck = this;
    previousHandler_ = qInstallMessageHandler(&DisplayCheck::Handle);
}

DisplayCheck::~DisplayCheck()
{
    if (watching_)
        PassOn();
}

void DisplayCheck::Passed()
{
    PassOn();
}

void DisplayCheck::PassOn()
{
    qInstallMessageHandler(previousHandler_);
    activeCheck = nullptr;
    watching_ = false;
    for (const HeldMessage& message : held_)
        previousHandler_(message.Type, QMessageLogContext(message.File, message.Line, message.Function, message.Category),
                         message.Text);
    held_.clear();
}

void DisplayCheck::Handle(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    DisplayCheck& check = *activeCheck;
    // The context's strings are the literals of the code that logs, and outlive the check.
    check.held_.push_back({type, context.file, context.line, context.function, context.category, text});
    if (type != QtFatalMsg)
        return;
    // A platform plugin that is not there at all is a broken installation, and Qt says so well:
    // its messages go out, and Qt aborts as it would have.
    if (check.PlatformPluginIsMissing()) {
        check.PassOn();
        return;
    }
    check.ReportNoDisplay();
}

bool DisplayCheck::PlatformPluginIsMissing() const
{
    for (const HeldMessage& message : held_) {
        if (qstrcmp(message.Category, "qt.qpa.plugin") == 0 &&
            message.Text.startsWith(QLatin1StringView("Could not find the Qt platform plugin")))
            return true;
    }
    return false;
}

void DisplayCheck::ReportNoDisplay() const
{
    const bool anyDisplay = IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY");
    const QString line =
        anyDisplay ? QStringLiteral("%1: cannot open the display (%2, %3)\n")
                         .arg(programName_, Described("DISPLAY"), Described("WAYLAND_DISPLAY"))
                   : QStringLiteral("%1: no display to show the window on: neither DISPLAY nor WAYLAND_DISPLAY is set\n")
                         .arg(programName_);
    std::fputs(line.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
    // Inside Qt's fatal error, with the application object half built: nothing may run after this.
    std::_Exit(1);
}
