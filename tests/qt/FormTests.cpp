// What only the Qt port has, beside the behaviour every windowing system shares
// (../window/Behaviour.json): a form scaled by its font's metrics as Qt reads them, the guards
// of the widgets' own handlers, the error box's look and its fit to the screen, and the desktop's
// palette as it changes.

#include "ErrorBox.h"
#include "Exceptions.h"
#include "MessageBoxes.h"
#include "QtForms.h"
#include "SlowRunForm.h"
#include "TestForm.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QTest>

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#if defined(__arm__)
#include <link.h>
#endif

using namespace Qt::StringLiterals;

namespace {

// How often the next handlers called fail: set once a control is shown, since showing it calls
// some of them too, and once per attempt, since the window's activation after the error box calls
// a focus handler again.
int failuresLeft = 0;

void Fail()
{
    if (failuresLeft > 0) {
        --failuresLeft;
        RaiseInvalidOp();
    }
}

// Controls of each kind with an event handler that fails, as any handler might.
class ButtonFailingOnKeys : public ButtonWidget {
public:
    ButtonFailingOnKeys() : ButtonWidget(nullptr) {}

protected:
    void keyPressEvent(QKeyEvent*) override { Fail(); }
};

class EditFailingOnFocus : public EditWidget {
public:
    EditFailingOnFocus() : EditWidget(nullptr) {}

protected:
    void focusInEvent(QFocusEvent*) override { Fail(); }
};

class LabelFailingOnClicks : public LabelWidget {
public:
    LabelFailingOnClicks() : LabelWidget(nullptr) {}

protected:
    void mousePressEvent(QMouseEvent*) override { Fail(); }
};

// The paint box a failing widget shows: it lives as long as the tests.
TPaintBox& PaintBoxWithoutForm()
{
    static TPaintBox paintBox("PaintBox1", 100, 80);
    return paintBox;
}

class PaintBoxFailingOnPaint : public PaintBoxWidget {
public:
    PaintBoxFailingOnPaint() : PaintBoxWidget(PaintBoxWithoutForm(), nullptr) {}

protected:
    void paintEvent(QPaintEvent*) override { Fail(); }
};

class FormFailingOnResize : public FormWindow {
protected:
    void resizeEvent(QResizeEvent*) override { Fail(); }
};

struct FailingHandler {
    const char* Name;
    std::function<std::unique_ptr<QWidget>()> MakeControl;
    std::function<std::unique_ptr<QEvent>()> MakeEvent;
};

const FailingHandler kFailingHandlers[] = {
    {"button, key press", [] { return std::make_unique<ButtonFailingOnKeys>(); },
     [] { return std::make_unique<QKeyEvent>(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, u"a"_s); }},
    {"field, focus", [] { return std::make_unique<EditFailingOnFocus>(); },
     [] { return std::make_unique<QFocusEvent>(QEvent::FocusIn, Qt::TabFocusReason); }},
    {"label, mouse press", [] { return std::make_unique<LabelFailingOnClicks>(); },
     [] {
         return std::make_unique<QMouseEvent>(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton,
                                              Qt::LeftButton, Qt::NoModifier);
     }},
    {"paint box, paint", [] { return std::make_unique<PaintBoxFailingOnPaint>(); },
     [] { return std::make_unique<QPaintEvent>(QRect(0, 0, 10, 10)); }},
    {"form, resize", [] { return std::make_unique<FormFailingOnResize>(); },
     [] { return std::make_unique<QResizeEvent>(QSize(50, 40), QSize(30, 20)); }},
};

#if defined(__arm__)
// Whether Qt's widget library carries unwind tables, which an exception needs to pass the library's
// frames between a widget's event handler and the guard around its event(). On x86-64 and AArch64
// every function carries them, compiled with exceptions or not. 32-bit ARM's unwinder has tables
// (.ARM.exidx) only for code compiled with exceptions or asked for them, and Debian builds Qt's
// Widgets and Gui libraries with neither: an exception that leaves a handler which Qt calls ends
// the program there (std::terminate), before any guard. So on such a Qt the class library
// promises no more than it does for itself: no exception of its own, nor of a handler declared in
// a form, leaves an event handler, as the handlers run through Application->Dispatch in the
// library's own frames (errorBoxShowsTheMessage).
bool QtWidgetsCarriesUnwindTables()
{
    int tables = -1; // the library not found
    dl_iterate_phdr(
        [](dl_phdr_info* library, std::size_t, void* found) {
            if (std::string_view(library->dlpi_name).find("libQt6Widgets.so") == std::string_view::npos)
                return 0;
            int& result = *static_cast<int*>(found);
            result = 0;
            for (int i = 0; i < library->dlpi_phnum; ++i)
                if (library->dlpi_phdr[i].p_type == PT_ARM_EXIDX && library->dlpi_phdr[i].p_memsz > 0)
                    result = 1;
            return 1;
        },
        &tables);
    return tables == 1;
}

#define SKIP_WHERE_QT_CANNOT_BE_UNWOUND()                                                                       \
    do {                                                                                                       \
        if (!QtWidgetsCarriesUnwindTables())                                                                   \
            QSKIP("Qt's widget library has no unwind tables here (Debian's armhf Qt is built without them): " \
                  "an exception cannot get from a handler Qt calls to the guard, and ends the program");       \
    } while (false)
#else
#define SKIP_WHERE_QT_CANNOT_BE_UNWOUND()
#endif

const QString kTitle = u"Заголовок"_s;

// A message of one word and its end: what a huge pasted text leads to.
QString LongWordMessage(qsizetype length)
{
    return u'\'' + QString(length, u'a') + u"' is not a valid integer value."_s;
}

} // namespace

class FormTests : public QObject {
    Q_OBJECT

private slots:
    void scalesTheLayoutByTheFontsTextHeight_data();
    void scalesTheLayoutByTheFontsTextHeight();
    void errorBoxLooksAsAnyMessageBoxWhereTheMessageFits_data();
    void errorBoxLooksAsAnyMessageBoxWhereTheMessageFits();
    void errorBoxFitsItsScreenWhateverTheMessage_data();
    void errorBoxFitsItsScreenWhateverTheMessage();
    void failingHandlersHandTheirExceptionToTheErrorBox_data();
    void failingHandlersHandTheirExceptionToTheErrorBox();
    void exceptionsFromKeyHandlersReachTheErrorBox();
    void canvasesTakeTheDesktopsColours();
    void aCloseAskedForWhileAHandlerRunsWaitsForItsEnd();
};

void FormTests::scalesTheLayoutByTheFontsTextHeight_data()
{
    QTest::addColumn<int>("fontSize");
    QTest::addColumn<int>("textHeight"); // Tahoma's Windows ascent + descent at that size, 96 dpi

    QTest::newRow("8 pt, the design font: 11 px") << 8 << 13;
    QTest::newRow("10 pt: 13 px") << 10 << 16;
    QTest::newRow("6 pt: 8 px") << 6 << 10;
}

void FormTests::scalesTheLayoutByTheFontsTextHeight()
{
    QFETCH(int, fontSize);
    QFETCH(int, textHeight);
    TTestForm form(fontSize);
    const auto scaled = [&](int designPixels) { return qRound(designPixels * textHeight / 13.0); };

    QCOMPARE(QtWidget(&form)->size(), QSize(scaled(300), scaled(200)));
    QCOMPARE(QtWidget(form.Button1)->geometry(), QRect(scaled(100), scaled(150), scaled(75), scaled(25)));
    QCOMPARE(QtWidget(form.PaintBox1)->geometry(), QRect(scaled(10), scaled(60), scaled(100), scaled(80)));
    // Fields and labels take their height from the font, not from the scaled layout.
    QCOMPARE(QtWidget(form.Edit1)->geometry(), QRect(scaled(120), scaled(30), scaled(70), textHeight + 8));
    QCOMPARE(QtWidget(form.Label1)->pos(), QPoint(scaled(10), scaled(33)));
    QCOMPARE(QtWidget(form.Label1)->height(), textHeight);
}

void FormTests::errorBoxLooksAsAnyMessageBoxWhereTheMessageFits_data()
{
    QTest::addColumn<QString>("message");

    QTest::newRow("a text that is no integer") << u"'abc' is not a valid integer value."_s;
    QTest::newRow("a failed operation") << u"Invalid floating point operation."_s;
    QTest::newRow("Cyrillic") << u"'п'ять' is not a valid integer value."_s;
    QTest::newRow("empty") << QString();
    QTest::newRow("wrapped at its spaces") << u"'1 2 3' is not a valid integer value. "_s.repeated(8);
    QTest::newRow("several lines") << u"one\ntwo\nthree"_s;
    QTest::newRow("a word as wide as the box may be") << LongWordMessage(60);
}

// A message that fits is shown exactly as a plain message box shows it.
void FormTests::errorBoxLooksAsAnyMessageBoxWhereTheMessageFits()
{
    QFETCH(QString, message);
    // Each as the active window, its button with the focus frame.
    const auto appearance = [](QMessageBox& box) {
        box.show();
        [[maybe_unused]] const bool active = QTest::qWaitForWindowActive(&box);
        const QImage image = box.grab().toImage();
        box.hide();
        return image;
    };
    TErrorBox ours(kTitle, message, nullptr);
    QMessageBox plain(QMessageBox::Critical, kTitle, message, QMessageBox::Ok);
    const QImage ourImage = appearance(ours);
    const QImage plainImage = appearance(plain);

    QCOMPARE(ours.text(), message);
    QCOMPARE(ourImage.size(), plainImage.size());
    QCOMPARE(ourImage, plainImage);
}

void FormTests::errorBoxFitsItsScreenWhateverTheMessage_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("shortened");

    QTest::newRow("a word wider than the screen") << LongWordMessage(400) << false;
    QTest::newRow("one word of 1 MB, as a pasted text gives") << LongWordMessage(1 << 20) << true;
    QTest::newRow("words of 1 MB") << u"'lorem ipsum dolor sit amet' "_s.repeated(1 << 15) << true;
    QTest::newRow("20,000 lines") << u"line\n"_s.repeated(20000) + u"end"_s << true;
    QTest::newRow("one word of surrogate pairs") << u"\U0001F600"_s.repeated(100000) << true;
    QTest::newRow("a word wider than the screen, then lines") << LongWordMessage(400) + u"\nx"_s.repeated(500)
                                                             << true;
}

void FormTests::errorBoxFitsItsScreenWhateverTheMessage()
{
    QFETCH(QString, message);
    QFETCH(bool, shortened);
    ShownMessageBox box;
    {
        TErrorBox shown(kTitle, message, nullptr);
        shown.show();
        QVERIFY(QTest::qWaitForWindowExposed(&shown));
        box = ReadMessageBox(shown);
        QTest::mouseClick(shown.button(QMessageBox::Ok), Qt::LeftButton);
        QVERIFY(!shown.isVisible());
    }

    // The box and its button are on the screen, and nothing covers the button.
    QVERIFY2(box.Screen.contains(box.Frame), qPrintable(u"%1 x %2"_s.arg(box.Frame.width()).arg(box.Frame.height())));
    QVERIFY(box.Screen.contains(box.OkButton));
    QVERIFY(box.OkButtonOnTop);
    // Shown are the message's characters and line breaks, no split surrogate pair among them:
    // where it is shortened, its start up to "…" and its end after it.
    QVERIFY(box.Text.isValidUtf16());
    const QString flat = QString(message).remove(u'\n');
    const QString shownFlat = QString(box.Text).remove(u'\n');
    QCOMPARE(box.Text.count(u'\u2026'), shortened ? 1 : 0);
    if (shortened) {
        const QString start = shownFlat.section(u'\u2026', 0, 0);
        const QString end = shownFlat.section(u'\u2026', 1);
        QVERIFY(!start.isEmpty() && flat.startsWith(start));
        QVERIFY(!end.isEmpty() && flat.endsWith(end));
    } else {
        QCOMPARE(shownFlat, flat);
    }
    // The message stays whole where it is read or copied.
    QCOMPARE(box.Spoken, message);
    QCOMPARE(box.Copied, CopiedFromBox(kTitle, message));
}

void FormTests::failingHandlersHandTheirExceptionToTheErrorBox_data()
{
    QTest::addColumn<int>("handler");
    for (int i = 0; i < int(std::size(kFailingHandlers)); ++i)
        QTest::newRow(kFailingHandlers[i].Name) << i;
}

// An exception that leaves an event handler of a control is handled before it reaches Qt's event
// delivery: the control's event() returns normally, and the error box tells the user.
void FormTests::failingHandlersHandTheirExceptionToTheErrorBox()
{
    SKIP_WHERE_QT_CANNOT_BE_UNWOUND();
    QFETCH(int, handler);
    const FailingHandler& failing = kFailingHandlers[handler];
    const std::unique_ptr<QWidget> control = failing.MakeControl();
    control->show();
    QVERIFY(QTest::qWaitForWindowExposed(control.get()));
    QObject* receiver = control.get(); // event() is public only as QObject's

    for (int attempt = 0; attempt < 2; ++attempt) {
        failuresLeft = 1;
        const std::unique_ptr<QEvent> event = failing.MakeEvent();
        bool handled = false;
        const ShownMessageBox box = AnswerMessageBox([&] {
            QVERIFY_THROWS_NO_EXCEPTION(handled = receiver->event(event.get()));
        });
        QCOMPARE(failuresLeft, 0);
        QVERIFY(handled);
        QVERIFY(event->isAccepted());
        QVERIFY(box.Shown);
        QCOMPARE(box.Text, u"Invalid floating point operation."_s);
        QCOMPARE(box.Icon, QMessageBox::Critical);
    }
}

// The same, delivered as a user's key press through Qt.
void FormTests::exceptionsFromKeyHandlersReachTheErrorBox()
{
    SKIP_WHERE_QT_CANNOT_BE_UNWOUND();
    ButtonFailingOnKeys button;
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));

    for (int attempt = 0; attempt < 2; ++attempt) {
        failuresLeft = 1;
        const ShownMessageBox box = AnswerMessageBox([&] { QTest::keyClick(&button, Qt::Key_A); });
        QVERIFY(box.Shown);
        QCOMPARE(box.Text, u"Invalid floating point operation."_s);
        QCOMPARE(box.Icon, QMessageBox::Critical);
    }
}

void FormTests::canvasesTakeTheDesktopsColours()
{
    const QPalette original = QApplication::palette();
    QCOMPARE(ColorToPixel(clBtnFace), original.color(QPalette::Button).rgb());
    QPalette changed = original;
    changed.setColor(QPalette::Button, QColor(10, 20, 30));
    QApplication::setPalette(changed);
    QCOMPARE(ColorToPixel(clBtnFace), qRgb(10, 20, 30));
    QCOMPARE(TCanvas(1, 1).GetPixel(0, 0), static_cast<TColor>(0x1E140A));
    QApplication::setPalette(original);
    QCOMPARE(ColorToPixel(clBtnFace), original.color(QPalette::Button).rgb());
}

// A request to close the window that comes while an event handler holds the event loop (a window
// manager's, handled as the window answers it during a long run) closes it only once the handler
// is over.
void FormTests::aCloseAskedForWhileAHandlerRunsWaitsForItsEnd()
{
    TSlowRunForm form;
    FormWindow* window = QtWidget(&form);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    bool openAfterTheClose = false;
    form.AtTheEnd = [&] {
        window->close();
        openAfterTheClose = window->isVisible();
    };

    QTest::mouseClick(QtWidget(form.Button1), Qt::LeftButton); // returns once the handler is over

    QVERIFY(openAfterTheClose);
    QVERIFY(!window->isVisible());
}

int main(int argc, char* argv[])
{
    TApplication application(argc, argv);
    Application->Initialize();
    FormTests tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "FormTests.moc"
