// The main window on a real X display of 1280 × 800 (see OnXvfb.sh), bare or under a window
// manager: its first activation, and the error box of a huge pasted text. Keys and clicks go
// through the X server (xdotool), as a user's do: to the window with the input focus or under the
// pointer, not to a widget the test picks.

#include "MessageBoxes.h"
#include "QtForms.h"
#include "Unit24.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

bool Xdotool(const QStringList& arguments)
{
    return QProcess::execute(u"xdotool"_s, arguments) == 0;
}

// OnXvfb.sh names the window manager it started.
bool WindowManaged()
{
    return qEnvironmentVariableIsSet("DESKTOP_WINDOW_MANAGER");
}

// Whether the window manager has framed the window, and Qt knows where that put it: the window
// manager gives the frame's size on the window, in _NET_FRAME_EXTENTS, and the window's place on
// the screen, as the X server has it, is the one Qt has. Asked of the X server rather than judged
// by Qt's frame geometry, which keeps the frame's size Qt found on the window's last move or
// resize: when the window manager sizes the frame after that, it stays without the frame.
bool Framed(const QWidget& window)
{
    const QString id = QString::number(window.winId());
    QProcess xprop;
    xprop.start(u"xprop"_s, {u"-id"_s, id, u"_NET_FRAME_EXTENTS"_s});
    QProcess xwininfo;
    xwininfo.start(u"xwininfo"_s, {u"-id"_s, id});
    if (!xprop.waitForFinished() || !xwininfo.waitForFinished())
        return false;
    const QByteArray extents = xprop.readAllStandardOutput(); // "_NET_FRAME_EXTENTS(CARDINAL) = 1, 1, 20, 1"
    const qsizetype equals = extents.indexOf('=');
    if (equals < 0)
        return false; // not set
    const QList<QByteArray> sides = extents.mid(equals + 1).split(',');
    if (std::none_of(sides.begin(), sides.end(), [](const QByteArray& side) { return side.trimmed().toInt() > 0; }))
        return false;
    QPoint placed(-1, -1); // "Absolute upper-left X:  12" and "... Y:  34"
    for (const QByteArray& line : xwininfo.readAllStandardOutput().split('\n')) {
        const QByteArray value = line.mid(line.indexOf(':') + 1).trimmed();
        if (line.contains("Absolute upper-left X"))
            placed.setX(value.toInt());
        else if (line.contains("Absolute upper-left Y"))
            placed.setY(value.toInt());
    }
    return placed == window.geometry().topLeft();
}

} // namespace

class DesktopTests : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void firstShowActivatesTheWindow();
    void errorBoxOfAHugePastedTextFitsTheScreen();

private:
    FormWindow* Window() const { return QtWidget(form_.get()); }

    std::unique_ptr<TForm24> form_;
};

void DesktopTests::init()
{
    form_ = std::make_unique<TForm24>();
    Window()->show();
    QVERIFY(QTest::qWaitForWindowExposed(Window()));
}

void DesktopTests::cleanup()
{
    form_.reset();
}

void DesktopTests::firstShowActivatesTheWindow()
{
    // Nothing in the test activates the window: the window manager does, or else the window itself.
    QTRY_VERIFY_WITH_TIMEOUT(Window()->isActiveWindow(), 5000);
    QCOMPARE(QApplication::focusWidget(), QtWidget(form_->Button1));
    // A window manager frames the windows it manages; bare X does not.
    QTRY_COMPARE(Framed(*Window()), WindowManaged());

    QVERIFY(Xdotool({u"key"_s, u"Return"_s}));
    QTRY_VERIFY(!QtWidget(form_->Edit3)->text().isEmpty());
    QVERIFY(!QtWidget(form_->Edit4)->text().isEmpty());
}

void DesktopTests::errorBoxOfAHugePastedTextFitsTheScreen()
{
    QTRY_VERIFY_WITH_TIMEOUT(Window()->isActiveWindow(), 5000);
    const QString pasted(1 << 20, u'7'); // a megabyte of digits, far beyond the integer range
    const QString message = u'\'' + pasted + u"' is not a valid integer value."_s;
    QGuiApplication::clipboard()->setText(pasted);
    // Tab selects the side field's text, which the paste replaces.
    QVERIFY(Xdotool({u"key"_s, u"Tab"_s, u"ctrl+v"_s}));
    QTRY_COMPARE(QtWidget(form_->Edit1)->text().size(), pasted.size());
    QCOMPARE(QtWidget(form_->Edit1)->text(), pasted);
    QVERIFY(Xdotool({u"key"_s, u"shift+Tab"_s}));
    QTRY_COMPARE(QApplication::focusWidget(), QtWidget(form_->Button1));

    // Once the box shows, and a window manager has framed it: what it shows, what Ctrl+C copies
    // from it, and a click at its OK button's centre, which must close it. Whatever fails on the
    // way, the box is closed, so that the test goes on to report it.
    ShownMessageBox box;
    bool framed = false;
    bool boxActive = false;
    QString copied;
    QElapsedTimer waited;
    QTimer watcher;
    connect(&watcher, &QTimer::timeout, this, [&] {
        auto* shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!shown || !shown->isVisible())
            return;
        if (!waited.isValid())
            waited.start();
        // Qt's frame geometry shows the frame as soon as the window manager has framed the box,
        // but at times keeps the geometry without it (see Framed): then the X server is asked,
        // once the box has had two seconds to settle where the window manager put it.
        framed = !WindowManaged() || shown->frameGeometry() != shown->geometry() ||
                 (waited.elapsed() >= 2000 && Framed(*shown));
        if (!framed && waited.elapsed() < 10000)
            return;
        watcher.stop();
        bool clicked = false;
        const auto closeUnlessClicked = qScopeGuard([&] {
            if (!clicked)
                shown->done(QMessageBox::Ok);
        });
        box = ReadMessageBox(*shown);
        QTRY_VERIFY(shown->isActiveWindow());
        boxActive = true;
        QGuiApplication::clipboard()->clear();
        QVERIFY(Xdotool({u"key"_s, u"ctrl+c"_s}));
        QTRY_VERIFY(!QGuiApplication::clipboard()->text().isEmpty());
        copied = QGuiApplication::clipboard()->text();
        const QPoint centre = box.OkButton.center();
        clicked = Xdotool({u"mousemove"_s, u"--sync"_s, QString::number(centre.x()), QString::number(centre.y()),
                           u"click"_s, u"1"_s});
    });
    watcher.start(50);
    QVERIFY(Xdotool({u"key"_s, u"Return"_s}));
    QTRY_VERIFY_WITH_TIMEOUT(box.Shown, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeModalWidget(), 10000);

    QVERIFY(framed);
    QVERIFY2(box.Screen.contains(box.Frame),
             qPrintable(u"box at %1, %2, %3 × %4"_s.arg(box.Frame.x()).arg(box.Frame.y()).arg(box.Frame.width()).arg(box.Frame.height())));
    QVERIFY(box.Screen.contains(box.OkButton));
    QVERIFY(box.OkButtonOnTop);
    QVERIFY(box.Text.contains(u'\u2026'));
    QVERIFY(boxActive);
    QCOMPARE(copied, CopiedFromBox(ToQString(Application->Title()), message));
    QCOMPARE(box.Spoken, message);
    // The window has the keyboard back, and the text it was given.
    QTRY_VERIFY(Window()->isActiveWindow());
    QCOMPARE(QtWidget(form_->Edit1)->text(), pasted);
}

int main(int argc, char* argv[])
{
    TApplication application(argc, argv);
    Application->Initialize();
    DesktopTests tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "DesktopTests.moc"
