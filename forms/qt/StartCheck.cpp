#include "StartCheck.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {

// Qt may log from a thread of its own while the application object starts.
std::mutex checkMutex;
StartCheck* activeCheck = nullptr;

// What Qt says of a platform plugin it tried and could not start, and of the X display it could
// not open; the name it gives is the one it took from -display or DISPLAY.
const QRegularExpression kPluginTried(QStringLiteral("^Could not load the Qt platform plugin \"([^\"]+)\""));
const QRegularExpression kXDisplayTried(QStringLiteral("^could not connect to display (.*)$"));
// What Qt says of a thread it could not start.
const QRegularExpression kThreadRefused(QStringLiteral("^QThread::start: Thread creation error(?: \\((.*)\\))?"));

// The X display Qt tried, as the message names it: where the name came from, or that none was.
QString XDisplayDescribed(const QString& name)
{
    if (name.isEmpty())
        return QStringLiteral("an X display (DISPLAY not set)");
    const QString from = name == qEnvironmentVariable("DISPLAY") ? QStringLiteral("DISPLAY") : QStringLiteral("-display");
    return QStringLiteral("the X display \"%1\" (from %2)").arg(name, from);
}

// The Wayland display: the client library takes WAYLAND_DISPLAY, or "wayland-0" where it is not set.
QString WaylandDisplayDescribed()
{
    if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return QStringLiteral("the Wayland display \"wayland-0\" (WAYLAND_DISPLAY not set)");
    return QStringLiteral("the Wayland display \"%1\" (from WAYLAND_DISPLAY)").arg(qEnvironmentVariable("WAYLAND_DISPLAY"));
}

} // namespace

StartCheck::StartCheck(const char* programPath)
    : programName_(QFileInfo(QString::fromLocal8Bit(programPath)).fileName())
{
    const std::lock_guard lock(checkMutex);
    activeCheck = this;
    previousHandler_ = qInstallMessageHandler(&StartCheck::Handle);
}

StartCheck::~StartCheck()
{
    Started();
}

void StartCheck::DisplayOpened()
{
    const std::lock_guard lock(checkMutex);
    if (activeCheck == this)
        PassOnHeld();
}

void StartCheck::Started()
{
    const std::lock_guard lock(checkMutex);
    if (activeCheck != this)
        return;
    PassOnHeld();
    qInstallMessageHandler(previousHandler_);
    activeCheck = nullptr;
}

void StartCheck::PassOn(QtMsgType type, const QMessageLogContext& context, const QString& text) const
{
    if (previousHandler_)
        previousHandler_(type, context, text);
    else
        qt_message_output(type, context, text);
}

void StartCheck::PassOnHeld()
{
    holding_ = false;
    for (const HeldMessage& message : held_)
        PassOn(message.Type, QMessageLogContext(message.File, message.Line, message.Function, message.Category),
               message.Text);
    held_.clear();
}

void StartCheck::Handle(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    std::unique_lock lock(checkMutex);
    if (!activeCheck) {
        // Logged just as the check ended: Qt's own handler takes it.
        lock.unlock();
        qt_message_output(type, context, text);
        return;
    }
    StartCheck& check = *activeCheck;
    if (const QRegularExpressionMatch refused = kThreadRefused.match(text); refused.hasMatch()) {
        const QString reason = refused.captured(1);
        check.Report(QStringLiteral("cannot start: the system lets it start no thread%1; it may be short of memory "
                                    "or of threads")
                         .arg(reason.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(reason)));
    }
    if (!check.holding_) {
        lock.unlock();
        check.PassOn(type, context, text);
        return;
    }
    // The context's strings are the literals of the code that logs, and outlive the check.
    check.held_.push_back({type, context.file, context.line, context.function, context.category, text});
    if (type != QtFatalMsg)
        return;
    // A platform plugin that is not there at all is a broken installation, and Qt says so well:
    // its messages go out, and Qt aborts as it would have.
    if (check.PlatformPluginIsMissing()) {
        check.PassOnHeld();
        return;
    }
    check.Report(check.DisplaysTried());
}

bool StartCheck::PlatformPluginIsMissing() const
{
    for (const HeldMessage& message : held_) {
        if (qstrcmp(message.Category, "qt.qpa.plugin") == 0 &&
            message.Text.startsWith(QLatin1StringView("Could not find the Qt platform plugin")))
            return true;
    }
    return false;
}

QString StartCheck::DisplaysTried() const
{
    QStringList tried;
    QString xDisplay;
    for (const HeldMessage& message : held_) {
        if (const QRegularExpressionMatch x = kXDisplayTried.match(message.Text); x.hasMatch())
            xDisplay = x.captured(1);
        const QRegularExpressionMatch plugin = kPluginTried.match(message.Text);
        if (!plugin.hasMatch())
            continue;
        if (plugin.captured(1) == u"xcb")
            tried.append(XDisplayDescribed(xDisplay));
        else if (plugin.captured(1).startsWith(u"wayland"))
            tried.append(WaylandDisplayDescribed());
    }
    // Nothing named anywhere: no display at all rather than one that failed.
    if (tried.isEmpty() || (tried.size() == 1 && xDisplay.isEmpty() && tried.front().startsWith(u"an X")))
        return QStringLiteral("no display to show the window on: neither DISPLAY nor WAYLAND_DISPLAY is set");
    return QStringLiteral("cannot open ") + tried.join(QStringLiteral(" nor "));
}

void StartCheck::Report(const QString& what) const
{
    const QString line = QStringLiteral("%1: %2\n").arg(programName_, what);
    std::fputs(line.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
    // Inside Qt's fatal error or its start of a thread, with the application half built: nothing
    // may run after this.
    std::_Exit(1);
}
