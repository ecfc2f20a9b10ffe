// The program started without a display it can open: one line on standard error that names the
// displays tried and where each name came from, or says that none is named, and exit status 1.

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <functional>
#include <ostream>

// GoogleTest shows the texts compared, not their UTF-16 code units.
void PrintTo(const QString& text, std::ostream* stream)
{
    *stream << '"' << text.toStdString() << '"';
}

namespace {

constexpr int kTimeoutMilliseconds = 30'000;

// An X display number nobody listens on, so that opening it fails at once.
QString UnusedXDisplay()
{
    for (int number = 300;; ++number) {
        if (!QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)) &&
            !QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)))
            return QStringLiteral(":%1").arg(number);
    }
}

struct Started {
    int ExitCode;
    QProcess::ExitStatus ExitStatus;
    QString Errors;
};

// Starts the program with the display variables and Qt's platform choice taken from the given
// environment only, and the given arguments, and waits until it ends.
Started Start(const QProcessEnvironment& settings, const QStringList& arguments = {})
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(settings);
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(MONTECARLO_PI_PATH), arguments);
    if (!program.waitForStarted(kTimeoutMilliseconds)) {
        ADD_FAILURE() << "the program did not start: " << program.errorString().toStdString();
        return {-1, QProcess::CrashExit, {}};
    }
    if (!program.waitForFinished(kTimeoutMilliseconds)) {
        program.kill();
        program.waitForFinished();
        ADD_FAILURE() << "the program did not end within " << kTimeoutMilliseconds << " ms";
    }
    return {program.exitCode(), program.exitStatus(), QString::fromLocal8Bit(program.readAllStandardError())};
}

struct NoDisplayCase {
    const char* Name;
    // The environment of the case, its arguments, and the line the program must write, for a fresh
    // runtime directory (where a Wayland client looks for its display) and an X display nobody runs.
    std::function<QProcessEnvironment(const QString& runtimeDirectory, const QString& xDisplay)> Environment;
    std::function<QStringList(const QString& xDisplay)> Arguments;
    std::function<QString(const QString& xDisplay)> Line;
};

QStringList NoArguments(const QString&)
{
    return {};
}

std::ostream& operator<<(std::ostream& stream, const NoDisplayCase& testCase)
{
    return stream << testCase.Name;
}

QProcessEnvironment Environment(std::initializer_list<std::pair<const char*, QString>> variables)
{
    QProcessEnvironment environment;
    for (const auto& [name, value] : variables)
        environment.insert(QString::fromLatin1(name), value);
    return environment;
}

const NoDisplayCase kNoDisplayCases[] = {
    {"NeitherVariable",
     [](const QString&, const QString&) { return Environment({}); }, NoArguments,
     [](const QString&) {
         return QStringLiteral("montecarlo-pi: no display to show the window on: neither DISPLAY nor WAYLAND_DISPLAY is set\n");
     }},
    // Qt takes an empty DISPLAY for one that is not set.
    {"EmptyDisplay",
     [](const QString&, const QString&) { return Environment({{"DISPLAY", {}}}); }, NoArguments,
     [](const QString&) {
         return QStringLiteral("montecarlo-pi: no display to show the window on: neither DISPLAY nor WAYLAND_DISPLAY is set\n");
     }},
    {"XDisplayNobodyRuns",
     [](const QString&, const QString& xDisplay) { return Environment({{"DISPLAY", xDisplay}}); }, NoArguments,
     [](const QString& xDisplay) {
         return QStringLiteral("montecarlo-pi: cannot open the X display \"%1\" (from DISPLAY)\n").arg(xDisplay);
     }},
    // Qt's own option names the display, over DISPLAY.
    {"DisplayOptionOverDisplay",
     [](const QString&, const QString&) { return Environment({{"DISPLAY", QStringLiteral(":0")}}); },
     [](const QString& xDisplay) { return QStringList{QStringLiteral("-display"), xDisplay}; },
     [](const QString& xDisplay) {
         return QStringLiteral("montecarlo-pi: cannot open the X display \"%1\" (from -display)\n").arg(xDisplay);
     }},
    {"WaylandDisplayNobodyRuns",
     [](const QString& runtimeDirectory, const QString& xDisplay) {
         return Environment({{"QT_QPA_PLATFORM", QStringLiteral("wayland")},
                             {"WAYLAND_DISPLAY", QStringLiteral("no-compositor")},
                             {"DISPLAY", xDisplay},
                             {"XDG_RUNTIME_DIR", runtimeDirectory}});
     },
     NoArguments,
     [](const QString&) {
         return QStringLiteral("montecarlo-pi: cannot open the Wayland display \"no-compositor\" (from WAYLAND_DISPLAY)\n");
     }},
    // Asked for Wayland with no display named, the client library tries its default one.
    {"WaylandWithoutAName",
     [](const QString& runtimeDirectory, const QString&) {
         return Environment({{"XDG_RUNTIME_DIR", runtimeDirectory}});
     },
     [](const QString&) { return QStringList{QStringLiteral("-platform"), QStringLiteral("wayland")}; },
     [](const QString&) {
         return QStringLiteral("montecarlo-pi: cannot open the Wayland display \"wayland-0\" (WAYLAND_DISPLAY not set)\n");
     }},
    // In a Wayland session Qt tries Wayland first and X after it; both fail.
    {"NeitherOfTwo",
     [](const QString& runtimeDirectory, const QString& xDisplay) {
         return Environment({{"XDG_SESSION_TYPE", QStringLiteral("wayland")},
                             {"WAYLAND_DISPLAY", QStringLiteral("no-compositor")},
                             {"DISPLAY", xDisplay},
                             {"XDG_RUNTIME_DIR", runtimeDirectory}});
     },
     NoArguments,
     [](const QString& xDisplay) {
         return QStringLiteral("montecarlo-pi: cannot open the Wayland display \"no-compositor\" (from WAYLAND_DISPLAY) "
                               "nor the X display \"%1\" (from DISPLAY)\n")
             .arg(xDisplay);
     }},
};

class NoDisplay : public testing::TestWithParam<NoDisplayCase> {};

TEST_P(NoDisplay, SaysWhatIsMissingInOneLineAndExitsWithStatus1)
{
    const QTemporaryDir runtimeDirectory;
    ASSERT_TRUE(runtimeDirectory.isValid());
    const QString xDisplay = UnusedXDisplay();
    const Started started =
        Start(GetParam().Environment(runtimeDirectory.path(), xDisplay), GetParam().Arguments(xDisplay));
    EXPECT_EQ(started.ExitStatus, QProcess::NormalExit);
    EXPECT_EQ(started.ExitCode, 1);
    EXPECT_EQ(started.Errors, GetParam().Line(xDisplay));
}

INSTANTIATE_TEST_SUITE_P(Start, NoDisplay, testing::ValuesIn(kNoDisplayCases),
                         [](const testing::TestParamInfo<NoDisplayCase>& info) { return info.param.Name; });

// A platform that Qt does not have is no missing display: Qt's own account of it goes out, and
// Qt ends the program as it does.
TEST(Start, LeavesAnUnknownPlatformToQt)
{
    const Started started = Start(Environment({{"QT_QPA_PLATFORM", QStringLiteral("no-such-platform")},
                                               {"DISPLAY", UnusedXDisplay()}}));
    EXPECT_EQ(started.ExitStatus, QProcess::CrashExit);
    EXPECT_TRUE(started.Errors.contains(QStringLiteral("\"no-such-platform\""))) << started.Errors.toStdString();
    EXPECT_FALSE(started.Errors.contains(QStringLiteral("montecarlo-pi:"))) << started.Errors.toStdString();
}

} // namespace
