#include "DisplayCheck.h"

#include <QFileInfo>

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {

// Qt may log from a thread of its own while the application object starts.
std::mutex checkMutex;
DisplayCheck* activeCheck = nullptr;

// An empty variable names no display.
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
    const std::lock_guard lock(checkMutex);
    activeCheck = this;
    previousHandler_ = qInstallMessageHandler(&DisplayCheck::Handle);
}

DisplayCheck::~DisplayCheck()
{
    Passed();
}

void DisplayCheck::Passed()
{
    const std::lock_guard lock(checkMutex);
    if (activeCheck == this)
        PassOn();
}

void DisplayCheck::PassOn()
{
    qInstallMessageHandler(previousHandler_);
    activeCheck = nullptr;
    for (const HeldMessage& message : held_)
        previousHandler_(message.Type, QMessageLogContext(message.File, message.Line, message.Function, message.Category),
                         message.Text);
    held_.clear();
}

void DisplayCheck::Handle(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    std::unique_lock lock(checkMutex);
    if (!activeCheck) {
        // Logged just as the check ended: Qt's own handler takes it.
        lock.unlock();
        qt_message_output(type, context, text);
        return;
    }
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
