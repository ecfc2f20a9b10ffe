// The program started without a display it can open: one line on standard error that says what
// is missing, and exit status 1.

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
// environment only, and waits until it ends.
Started Start(const QProcessEnvironment& settings)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(settings);
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(MONTECARLO_PI_PATH), {});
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
    // The environment of the case, and the line the program must write, for a fresh runtime
    // directory (where a Wayland client looks for its display) and an X display nobody runs.
    std::function<QProcessEnvironment(const QString& runtimeDirectory, const QString& xDisplay)> Environment;
    std::function<QString(const QString& xDisplay)> Line;
};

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
     [](const QString&, const QString&) { return Environment({}); },
     [](const QString&) {
         return QStringLiteral("montecarlo-pi: no display to show the window on: neither DISPLAY nor WAYLAND_DISPLAY is set\n");
     }},
    // Qt takes an empty DISPLAY for one that is not set.
    {"EmptyDisplay",
     [](const QString&, const QString&) { return Environment({{"DISPLAY", {}}}); },
     [](const QString&) {
         return QStringLiteral("montecarlo-pi: no display to show the window on: neither DISPLAY nor WAYLAND_DISPLAY is set\n");
     }},
    {"XDisplayNobodyRuns",
     [](const QString&, const QString& xDisplay) { return Environment({{"DISPLAY", xDisplay}}); },
     [](const QString& xDisplay) {
         return QStringLiteral("montecarlo-pi: cannot open the display (DISPLAY=\"%1\", WAYLAND_DISPLAY not set)\n")
             .arg(xDisplay);
     }},
    {"WaylandDisplayNobodyRuns",
     [](const QString& runtimeDirectory, const QString&) {
         return Environment({{"QT_QPA_PLATFORM", QStringLiteral("wayland")},
                             {"WAYLAND_DISPLAY", QStringLiteral("no-compositor")},
                             {"XDG_RUNTIME_DIR", runtimeDirectory}});
     },
     [](const QString&) {
         return QStringLiteral("montecarlo-pi: cannot open the display (DISPLAY not set, WAYLAND_DISPLAY=\"no-compositor\")\n");
     }},
    // In a Wayland session Qt tries Wayland first and X after it; both fail.
    {"NeitherOfTwo",
     [](const QString& runtimeDirectory, const QString& xDisplay) {
         return Environment({{"XDG_SESSION_TYPE", QStringLiteral("wayland")},
                             {"WAYLAND_DISPLAY", QStringLiteral("no-compositor")},
                             {"DISPLAY", xDisplay},
                             {"XDG_RUNTIME_DIR", runtimeDirectory}});
     },
     [](const QString& xDisplay) {
         return QStringLiteral("montecarlo-pi: cannot open the display (DISPLAY=\"%1\", WAYLAND_DISPLAY=\"no-compositor\")\n")
             .arg(xDisplay);
     }},
};

class NoDisplay : public testing::TestWithParam<NoDisplayCase> {};

TEST_P(NoDisplay, SaysWhatIsMissingInOneLineAndExitsWithStatus1)
{
    const QTemporaryDir runtimeDirectory;
    ASSERT_TRUE(runtimeDirectory.isValid());
    const QString xDisplay = UnusedXDisplay();
    const Started started = Start(GetParam().Environment(runtimeDirectory.path(), xDisplay));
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
