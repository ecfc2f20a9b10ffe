// The main window as its user meets it: real key presses and clicks, what the window then shows,
// and the error box.

#include "Emulation.h"
#include "MessageBoxes.h"
#include "QtForms.h"
#include "Unit24.h"

#include <QAccessible>
#include <QClipboard>
#include <QFontInfo>
#include <QStyle>
#include <QTest>

#include <cmath>
#include <map>
#include <memory>

namespace {

// The run's picture, in device pixels of the drawing area: points land in the 201 × 201 square at
// (50, 0), and the reference circle is inscribed in the 200 × 200 square there.
const QRect kPointSquare(50, 0, 201, 201);
// The centre is the square's corner (50, 0) plus half of 200 each way. It lies on the corner
// between four pixels, not in the middle of one, so distances from it are taken to pixel centres.
const QPointF kCircleCentre(150, 100);
constexpr double kCircleRadius = 100;
// qRgb() gives opaque values, so a pixel needs an alpha byte of 0xFF before it can equal one of
// these.
constexpr QRgb kRed = qRgb(255, 0, 0);
constexpr QRgb kBlack = qRgb(0, 0, 0);

// A tally of a picture by colour. A pixel adds to one counter at most, and background pixels add
// to none, so four zeros mean a blank picture.
struct PictureContents {
    int RedPixels = 0;
    QRect RedBounds;
    int CirclePixels = 0; // black pixels on the circle's outline
    int OtherBlackPixels = 0;
    int OtherPixels = 0; // neither red, black nor the background
};

// Positions are the image's own pixels, so the picture has to come in device pixels and unscaled,
// as ShownPicture() returns it. Otherwise the circle's centre and radius would not fit it.
PictureContents Examine(const QImage& picture)
{
    PictureContents contents;
    const QRgb background = ColorToPixel(clBtnFace);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb pixel = picture.pixel(x, y) | 0xFF000000;
            if (pixel == kRed) {
                ++contents.RedPixels;
                // Uniting with a null rectangle gives the other one, so the first red pixel sets
                // the bounds and later ones widen them. Without red the bounds stay null.
                contents.RedBounds |= QRect(x, y, 1, 1);
            } else if (pixel == kBlack) {
                // Pixel (250, 100) has its centre at (250.5, 100.5), about 100.5 from the circle's
                // centre, and counts as outline. Pixel (150, 100) is about 0.7 away and counts as
                // other black.
                const QPointF pixelCentre(x + 0.5, y + 0.5);
                const double distance = std::hypot(pixelCentre.x() - kCircleCentre.x(), pixelCentre.y() - kCircleCentre.y());
                // The tolerance of 1.5 takes in pixels just inside and just outside the ideal
                // line, since a drawn outline is stepped. The conditional yields the counter
                // itself, so the increment lands in the chosen field.
                ++(std::abs(distance - kCircleRadius) < 1.5 ? contents.CirclePixels : contents.OtherBlackPixels);
            } else if (pixel != background) {
                ++contents.OtherPixels;
            }
        }
    }
    return contents;
}

// A circle of diameter 200 has some 560 outline pixels; a run of 100 points can hide 100 of them.
constexpr int kMinimumCirclePixels = 400;

// Calls back whenever the widget it filters is painted.
class PaintWatcher : public QObject {
public:
    explicit PaintWatcher(std::function<void()> onPaint) : onPaint_(std::move(onPaint)) {}

protected:
    // Runs before the filtered widget handles the event, so the callback sees the state from just
    // before the painting. Returning false passes the event on; true would swallow it and leave
    // the widget unpainted.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            onPaint_();
        return false;
    }

private:
    std::function<void()> onPaint_;
};

} // namespace

// Qt Test calls the private slots as tests, with init() and cleanup() around each one and around
// each row of its _data() table. A test can therefore count on a new form with its starting texts
// and focus, and nothing carries over in form_.
class WindowTests : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void showsTheWindowAsDeclared();
    void placesTheControls_data();
    void placesTheControls();
    void keepsTheControlsInPlaceWhenResized();
    void tabCyclesThroughTheButtonAndTheFields();
    void arrowKeysOnTheButtonMoveTheFocus_data();
    void arrowKeysOnTheButtonMoveTheFocus();
    void arrowKeysInAFieldMoveTheCaret();
    void buttonKeys_data();
    void buttonKeys();
    void enterAndEscapeDoNothing_data();
    void enterAndEscapeDoNothing();
    void selectsTheTextWhenFocusedOtherwiseThanByAClick();
    void runDrawsInThePointSquare();
    void pictureSurvivesMinimiseAndRestore();
    void longRunShowsItsPictureWithoutTakingInput();
    void failedRunShowsTheErrorBox_data();
    void failedRunShowsTheErrorBox();
    void pastedTextOfAnyLengthReachesTheErrorMessage_data();
    void pastedTextOfAnyLengthReachesTheErrorMessage();
    void fieldsAreNamedByTheirLabels_data();
    void fieldsAreNamedByTheirLabels();
    void iconIs32By32With32Bits();

private:
    // Acts on whatever has the focus, so a test must bring the focus to the right control first.
    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void TypeInto(QLineEdit* field, const QString& text);
    QImage ShownPicture() const;
    QWidget* Control(const QString& name) const;
    // Valid from init() to cleanup(); form_ is empty outside them.
    FormWindow* Window() const { return QtWidget(form_.get()); }

    std::unique_ptr<TForm24> form_;
};

// Focus and key delivery depend on the window being active, so the wait comes before the test
// body. If it times out, Qt Test records the failure and skips the test function.
void WindowTests::init()
{
    form_ = std::make_unique<TForm24>();
    Window()->show();
    QVERIFY(QTest::qWaitForWindowActive(Window()));
}

void WindowTests::cleanup()
{
    form_.reset();
}

// The key goes to the native window and not to a chosen widget, so Qt routes it to the focused
// control as it does a real key. Focus movement by Tab and the arrows is tested along the same
// path.
void WindowTests::Press(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(Window()->windowHandle(), key, modifiers);
}

// The text must not be empty: no key would then be sent, and the selected old text would stay. A
// mismatch is recorded as a failure but returns from this helper only, so the calling test goes
// on.
void WindowTests::TypeInto(QLineEdit* field, const QString& text)
{
    QTest::mouseClick(field, Qt::LeftButton);
    // A click only places the caret; with the whole text selected, the first key typed replaces
    // it.
    field->selectAll();
    QTest::keyClicks(field, text);
    QCOMPARE(field->text(), text);
}

// What the drawing area shows, in device pixels.
QImage WindowTests::ShownPicture() const
{
    // grab() has the widget paint itself into a pixmap, so this sends a paint of its own and does
    // not read the screen. RGB32 has no alpha to disturb comparisons.
    QImage picture = QtWidget(form_->PaintBox1)->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The ratio is only a property of the image: setting it to 1 keeps the pixels and makes the
    // size count in device pixels.
    picture.setDevicePixelRatio(1);
    return picture;
}

// Turns the names in the data tables into widgets. The map is built anew on each call because
// init() replaces the form, and pointers kept from an earlier one would dangle. An unknown name
// gives null.
QWidget* WindowTests::Control(const QString& name) const
{
    const std::map<QString, QWidget*> controls{
        {u"Button1"_qs, QtWidget(form_->Button1)}, {u"PaintBox1"_qs, QtWidget(form_->PaintBox1)}, {u"Label1"_qs, QtWidget(form_->Label1)},
        {u"Edit1"_qs, QtWidget(form_->Edit1)},     {u"Label2"_qs, QtWidget(form_->Label2)},       {u"Edit2"_qs, QtWidget(form_->Edit2)},
        {u"Label3"_qs, QtWidget(form_->Label3)},   {u"Edit3"_qs, QtWidget(form_->Edit3)},         {u"Edit4"_qs, QtWidget(form_->Edit4)},
        {u"Label4"_qs, QtWidget(form_->Label4)},   {u"Label5"_qs, QtWidget(form_->Label5)},
    };
    const auto found = controls.find(name);
    return found == controls.end() ? nullptr : found->second;
}

void WindowTests::showsTheWindowAsDeclared()
{
    QCOMPARE(Window()->windowTitle(), u"Монте-Карло"_qs);
    QCOMPARE(Window()->windowHandle()->title(), u"Монте-Карло"_qs); // nothing appended
    QCOMPARE(Window()->size(), QSize(527, 243));
    // QFontInfo reports the font that was really matched, while font() holds the one asked for.
    // The check therefore needs that family to be available where the tests run.
    QCOMPARE(QFontInfo(Window()->font()).family(), u"Tahoma"_qs);
    QCOMPARE(Window()->font().pixelSize(), 11);
    QCOMPARE(Window()->palette().color(QPalette::Window).rgb(), ColorToPixel(clBtnFace));
    QCOMPARE(Window()->style()->name(), u"windows"_qs);

    QCOMPARE(QtWidget(form_->Edit1)->text(), u"5"_qs);
    QCOMPARE(QtWidget(form_->Edit2)->text(), u"100"_qs);
    QCOMPARE(QtWidget(form_->Edit3)->text(), QString());
    QCOMPARE(QtWidget(form_->Edit4)->text(), QString());
    const PictureContents picture = Examine(ShownPicture());
    // No counter can be negative, so a sum of 0 means that each is 0 and the drawing area is plain
    // background before the first run.
    QCOMPARE(picture.RedPixels + picture.CirclePixels + picture.OtherBlackPixels + picture.OtherPixels, 0);
}

void WindowTests::placesTheControls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("bounds");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("widthTolerance"); // labels measure their text in the font at hand

    // Bounds are x, y, width and height within the window. The last column loosens the width
    // alone: Label1, declared 43 wide, passes from 40 to 46, while a 0 asks for the exact width.
    QTest::newRow("PaintBox1") << u"PaintBox1"_qs << QRect(24, 16, 320, 220) << QString() << 0;
    QTest::newRow("Label1") << u"Label1"_qs << QRect(392, 35, 43, 13) << u"Сторона"_qs << 3;
    QTest::newRow("Label2") << u"Label2"_qs << QRect(363, 72, 79, 13) << u"Кількість точок"_qs << 3;
    QTest::newRow("Label3") << u"Label3"_qs << QRect(405, 112, 30, 13) << u"У колі"_qs << 3;
    QTest::newRow("Label4") << u"Label4"_qs << QRect(400, 155, 42, 13) << u"Число Пі"_qs << 3;
    QTest::newRow("Label5") << u"Label5"_qs << QRect(360, 136, 31, 13) << u"Label5"_qs << 3;
    QTest::newRow("Button1") << u"Button1"_qs << QRect(392, 200, 81, 25) << u"Змоделювати"_qs << 0;
    QTest::newRow("Edit1") << u"Edit1"_qs << QRect(448, 32, 57, 21) << u"5"_qs << 0;
    QTest::newRow("Edit2") << u"Edit2"_qs << QRect(448, 69, 57, 21) << u"100"_qs << 0;
    QTest::newRow("Edit3") << u"Edit3"_qs << QRect(448, 109, 57, 21) << QString() << 0;
    QTest::newRow("Edit4") << u"Edit4"_qs << QRect(448, 152, 57, 21) << QString() << 0;
}

void WindowTests::placesTheControls()
{
    QFETCH(QString, name);
    QFETCH(QRect, bounds);
    QFETCH(QString, text);
    QFETCH(int, widthTolerance);
    QWidget* control = Control(name);
    QVERIFY(control);

    // The object name must lead to the same widget as the form's member does.
    QCOMPARE(Window()->findChild<QWidget*>(name), control);
    // A direct child's pos() is relative to the window, which is what the table's coordinates
    // assume.
    QCOMPARE(control->parentWidget(), Window());
    QCOMPARE(control->pos(), bounds.topLeft());
    QCOMPARE(control->height(), bounds.height());
    QVERIFY2(std::abs(control->width() - bounds.width()) <= widthTolerance,
             qPrintable(u"width %1"_qs.arg(control->width())));
    // The drawing area matches none of these casts, so its row's text is not compared.
    if (auto* label = qobject_cast<QLabel*>(control)) {
        QCOMPARE(label->text(), text);
        QCOMPARE(label->focusPolicy(), Qt::NoFocus);
    } else if (auto* button = qobject_cast<QPushButton*>(control)) {
        QCOMPARE(button->text(), text);
    } else if (auto* field = qobject_cast<QLineEdit*>(control)) {
        QCOMPARE(field->text(), text);
    }
    // Neighbours that the text could run into: a label must end before its field begins.
    if (name.startsWith(u"Label") && name != u"Label5")
        QVERIFY(control->geometry().right() < QtWidget(form_->Edit1)->x());
}

// One size is too small to show all the controls (Button1 starts at y 200, the window is 120 high)
// and the other is larger than the original 527 × 243. Any layout or anchoring would show in one
// of them.
void WindowTests::keepsTheControlsInPlaceWhenResized()
{
    const QRect button = QtWidget(form_->Button1)->geometry();
    const QRect field = QtWidget(form_->Edit4)->geometry();
    const QRect paintBox = QtWidget(form_->PaintBox1)->geometry();
    for (const QSize size : {QSize(300, 120), QSize(900, 600)}) {
        Window()->resize(size);
        // The window system may apply a resize later, so the geometries are compared only once the
        // new size has taken effect.
        QTRY_COMPARE(Window()->size(), size);
        QCOMPARE(QtWidget(form_->Button1)->geometry(), button);
        QCOMPARE(QtWidget(form_->Edit4)->geometry(), field);
        QCOMPARE(QtWidget(form_->PaintBox1)->geometry(), paintBox);
    }
}

void WindowTests::tabCyclesThroughTheButtonAndTheFields()
{
    // The first activation focuses the first control in the tab order.
    QCOMPARE(QApplication::focusWidget(), QtWidget(form_->Button1));

    // The list ends with the button, so it covers the wrap from the last field and leaves the
    // focus where the backward pass starts.
    const std::vector<QWidget*> forwards{QtWidget(form_->Edit1), QtWidget(form_->Edit2), QtWidget(form_->Edit3), QtWidget(form_->Edit4), QtWidget(form_->Button1)};
    for (QWidget* expected : forwards) {
        Press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), expected);
    }
    const std::vector<QWidget*> backwards{QtWidget(form_->Edit4), QtWidget(form_->Edit3), QtWidget(form_->Edit2), QtWidget(form_->Edit1), QtWidget(form_->Button1)};
    for (QWidget* expected : backwards) {
        Press(Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), expected);
    }

    // Ctrl+Tab must not move the focus, whether from the button or from a field.
    Press(Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(QApplication::focusWidget(), QtWidget(form_->Button1));
    Press(Qt::Key_Tab);
    Press(Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(QApplication::focusWidget(), QtWidget(form_->Edit1));
    // Tab had selected the 5, so a tab character typed into the field would have replaced it.
    QCOMPARE(QtWidget(form_->Edit1)->text(), u"5"_qs);
}

void WindowTests::arrowKeysOnTheButtonMoveTheFocus_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("focused");
    QTest::addColumn<QString>("selected");

    // A field reached by an arrow key has its whole text selected, as after Tab. Edit4 starts
    // empty, so the wrapping rows expect no selection.
    QTest::newRow("Right: next") << int(Qt::Key_Right) << u"Edit1"_qs << u"5"_qs;
    QTest::newRow("Down: next") << int(Qt::Key_Down) << u"Edit1"_qs << u"5"_qs;
    QTest::newRow("Left: previous, wrapping") << int(Qt::Key_Left) << u"Edit4"_qs << QString();
    QTest::newRow("Up: previous, wrapping") << int(Qt::Key_Up) << u"Edit4"_qs << QString();
}

void WindowTests::arrowKeysOnTheButtonMoveTheFocus()
{
    QFETCH(int, key);
    QFETCH(QString, focused);
    QFETCH(QString, selected);
    QCOMPARE(QApplication::focusWidget(), QtWidget(form_->Button1));

    Press(Qt::Key(key));

    QCOMPARE(QApplication::focusWidget(), Control(focused));
    QCOMPARE(qobject_cast<QLineEdit*>(Control(focused))->selectedText(), selected);
    QCOMPARE(QtWidget(form_->Edit3)->text(), QString()); // no run
}

void WindowTests::arrowKeysInAFieldMoveTheCaret()
{
    Press(Qt::Key_Tab);
    Press(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), QtWidget(form_->Edit2));
    // End drops the selection made by Tab and puts the caret after "100", at 3. Left then takes it
    // to 2.
    Press(Qt::Key_End);
    Press(Qt::Key_Left);
    QCOMPARE(QtWidget(form_->Edit2)->cursorPosition(), 2);
    Press(Qt::Key_Up);
    Press(Qt::Key_Right);
    QCOMPARE(QApplication::focusWidget(), QtWidget(form_->Edit2));
    QCOMPARE(QtWidget(form_->Edit2)->cursorPosition(), 3);
}

void WindowTests::buttonKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("runs");

    QTest::newRow("Space") << int(Qt::Key_Space) << Qt::KeyboardModifiers() << true;
    QTest::newRow("Enter") << int(Qt::Key_Return) << Qt::KeyboardModifiers() << true;
    // Keypad Enter arrives with the keypad modifier set, and that must not count like Shift, Ctrl
    // or Alt, which keep Enter from running.
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier) << true;
    QTest::newRow("Shift+Enter") << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ShiftModifier) << false;
    QTest::newRow("Ctrl+Enter") << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ControlModifier) << false;
    QTest::newRow("Alt+Enter") << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::AltModifier) << false;
}

void WindowTests::buttonKeys()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, runs);
    QCOMPARE(QApplication::focusWidget(), QtWidget(form_->Button1));

    Press(Qt::Key(key), modifiers);

    // Both result fields are empty on a new form, so text in them shows that a run took place, and
    // no text that none did.
    QCOMPARE(!QtWidget(form_->Edit3)->text().isEmpty(), runs);
    QCOMPARE(!QtWidget(form_->Edit4)->text().isEmpty(), runs);
    QCOMPARE(Examine(ShownPicture()).RedPixels > 0, runs);
    QCOMPARE(QApplication::focusWidget(), QtWidget(form_->Button1));
}

void WindowTests::enterAndEscapeDoNothing_data()
{
    // The tab order gives 0 for the button, 1 for Edit1 and so on up to 4 for Edit4.
    QTest::addColumn<int>("tabs"); // from the button to the focused control
    QTest::addColumn<int>("key");

    QTest::newRow("Enter in Edit1") << 1 << int(Qt::Key_Return);
    QTest::newRow("Enter in Edit2") << 2 << int(Qt::Key_Return);
    QTest::newRow("keypad Enter in Edit2") << 2 << int(Qt::Key_Enter);
    QTest::newRow("Enter in Edit4") << 4 << int(Qt::Key_Return);
    QTest::newRow("Escape in Edit1") << 1 << int(Qt::Key_Escape);
    QTest::newRow("Escape on the button") << 0 << int(Qt::Key_Escape);
}

void WindowTests::enterAndEscapeDoNothing()
{
    QFETCH(int, tabs);
    QFETCH(int, key);
    for (int i = 0; i < tabs; ++i)
        Press(Qt::Key_Tab);
    QWidget* focused = QApplication::focusWidget();

    Press(Qt::Key(key));
    // Lets late or queued effects happen before the checks that nothing did; without the pause
    // they could pass too early.
    QTest::qWait(20);

    QCOMPARE(QtWidget(form_->Edit3)->text(), QString());
    QCOMPARE(QtWidget(form_->Edit4)->text(), QString());
    QVERIFY(Window()->isVisible());
    QCOMPARE(QApplication::focusWidget(), focused);
    // The circle is a sign of a run even when no point gets drawn, as with a side of 0.
    QCOMPARE(Examine(ShownPicture()).CirclePixels, 0);
}

void WindowTests::selectsTheTextWhenFocusedOtherwiseThanByAClick()
{
    Press(Qt::Key_Tab);
    QCOMPARE(QtWidget(form_->Edit1)->selectedText(), u"5"_qs);
    Press(Qt::Key_Tab);
    QCOMPARE(QtWidget(form_->Edit2)->selectedText(), u"100"_qs);
    Press(Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(QtWidget(form_->Edit1)->selectedText(), u"5"_qs);

    QTest::mouseClick(QtWidget(form_->Edit2), Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), QtWidget(form_->Edit2));
    // The click leaves a caret and no selection, unlike the focus changes by key above.
    QVERIFY(!QtWidget(form_->Edit2)->hasSelectedText());

    // Another window takes the activation and gives it back: the field is focused again and
    // its whole text selected, though only the caret was there before.
    Press(Qt::Key_End);
    QVERIFY(!QtWidget(form_->Edit2)->hasSelectedText());
    QWidget other;
    other.show();
    other.activateWindow();
    // The activation has to leave the form's window for certain before it is asked back, or the
    // field would never lose the focus and the last check would test nothing.
    QVERIFY(QTest::qWaitForWindowActive(&other));
    Window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Window()));
    QCOMPARE(QApplication::focusWidget(), QtWidget(form_->Edit2));
    QCOMPARE(QtWidget(form_->Edit2)->selectedText(), u"100"_qs);
}

void WindowTests::runDrawsInThePointSquare()
{
    Press(Qt::Key_Space);

    const QImage shown = ShownPicture();
    // One picture pixel on one device pixel, whatever the screen's scaling.
    QCOMPARE(shown, CanvasImage(form_->PaintBox1->Canvas));
    // The expected size follows the screen: at a ratio of 1.5 the 320 × 220 area is 480 × 330
    // device pixels.
    const qreal ratio = QtWidget(form_->PaintBox1)->devicePixelRatioF();
    QCOMPARE(shown.size(), (QSizeF(320, 220) * ratio).toSize());

    const PictureContents picture = Examine(shown);
    QVERIFY(picture.RedPixels > 0);
    // The form starts with 100 points and a point colours one pixel at most; points that coincide
    // make it fewer.
    QVERIFY(picture.RedPixels <= 100);
    // The square spans x 50 to 250 and y 0 to 200. contains() is false for null bounds, so the
    // check for some red comes first.
    QVERIFY2(kPointSquare.contains(picture.RedBounds),
             qPrintable(u"red within %1,%2 %3x%4"_qs.arg(picture.RedBounds.x())
                            .arg(picture.RedBounds.y())
                            .arg(picture.RedBounds.width())
                            .arg(picture.RedBounds.height())));
    QVERIFY(picture.CirclePixels >= kMinimumCirclePixels);
    QCOMPARE(picture.OtherBlackPixels, 0);
    QCOMPARE(picture.OtherPixels, 0);

    // With 100 points the estimate is a multiple of 0.04 between 0 and 4, four hundredths of the
    // in-circle count.
    bool isCount = false;
    bool isNumber = false;
    const int inCircle = QtWidget(form_->Edit3)->text().toInt(&isCount);
    const double estimate = QString(QtWidget(form_->Edit4)->text()).replace(u',', u'.').toDouble(&isNumber);
    // A failed conversion returns 0, which would pass for a real count or estimate, so the flags
    // are checked before the values.
    QVERIFY2(isCount && isNumber, qPrintable(QtWidget(form_->Edit3)->text() + u' ' + QtWidget(form_->Edit4)->text()));
    QVERIFY2(inCircle >= 0 && inCircle <= 100, qPrintable(QtWidget(form_->Edit3)->text()));
    // For 78 points in the circle this is 312 / 100.0 = 3.12. QCOMPARE compares doubles with a
    // small tolerance, so the rounding of the parsed text does no harm.
    QCOMPARE(estimate, inCircle * 4 / 100.0);
}

void WindowTests::pictureSurvivesMinimiseAndRestore()
{
    Press(Qt::Key_Space);
    const QImage picture = ShownPicture();
    QVERIFY(Examine(picture).RedPixels > 0);

    Window()->showMinimized();
    // Minimising is carried out by the window system, so the state is polled; restoring too early
    // would test nothing.
    QTRY_VERIFY(Window()->isMinimized());
    Window()->showNormal();
    Window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Window()));
    QCOMPARE(ShownPicture(), picture);

    // A second run clears the first one's picture before drawing its own.
    Press(Qt::Key_Space);
    // Relies on two runs scattering their points differently. Had the first picture been kept, the
    // red of both would add up and could pass 100.
    QVERIFY(ShownPicture() != picture);
    QVERIFY(Examine(ShownPicture()).RedPixels <= 100);
}

void WindowTests::longRunShowsItsPictureWithoutTakingInput()
{
    Press(Qt::Key_Space);
    // A short run first fills both results, so that there are known texts to find unchanged during
    // the long one.
    const QString inCircle = QtWidget(form_->Edit3)->text();
    const QString estimate = QtWidget(form_->Edit4)->text();
    // The largest count (a part of it under an emulator): spread over every core it still lasts
    // several frames.
    TypeInto(QtWidget(form_->Edit2), QString::number(ScaledForEmulation(2147483647)));

    // Every paint of the drawing area while the run goes on: the results still show the last
    // run's, and a key press queued at the first paint waits for the run to end.
    struct PaintDuringRun {
        QString InCircle;
        QString Estimate;
        QString Side;
    };
    std::vector<PaintDuringRun> paints;
    bool running = false;
    // A button emits pressed before clicked, so the flag is up before the form's click handler
    // begins the run.
    connect(QtWidget(form_->Button1), &QPushButton::pressed, this, [&] { running = true; });
    // Connected after the form's own handler, so called once the run is over.
    connect(QtWidget(form_->Button1), &QPushButton::clicked, this, [&] { running = false; });
    // Paints outside the run are ignored. The key is posted at the first paint only, and posting
    // just queues it, so Edit1 would change in a later record if the run let input through. The
    // event queue owns the event and deletes it.
    PaintWatcher watcher([&] {
        if (!running)
            return;
        if (paints.empty())
            QCoreApplication::postEvent(QtWidget(form_->Edit1), new QKeyEvent(QEvent::KeyPress, Qt::Key_7, Qt::NoModifier, u"7"_qs));
        paints.push_back({QtWidget(form_->Edit3)->text(), QtWidget(form_->Edit4)->text(), QtWidget(form_->Edit1)->text()});
    });
    QtWidget(form_->PaintBox1)->installEventFilter(&watcher);

    // The click handler works inside this call, so the run is over when it returns.
    QTest::mouseClick(QtWidget(form_->Button1), Qt::LeftButton);

    QVERIFY(!running);
    // With a single paint there would be no later one to show that the key posted at the first is
    // still waiting.
    QVERIFY2(paints.size() >= 2, qPrintable(u"%1 paints during the run"_qs.arg(paints.size())));
    for (const PaintDuringRun& paint : paints) {
        QCOMPARE(paint.InCircle, inCircle);
        QCOMPARE(paint.Estimate, estimate);
        QCOMPARE(paint.Side, u"5"_qs);
    }
    // The earlier run of 100 points cannot give more than 100, so this shows that the results now
    // come from the long one.
    QVERIFY2(QtWidget(form_->Edit3)->text().toInt() > 1000, qPrintable(QtWidget(form_->Edit3)->text()));
    // The queued key is delivered once events are processed again, so the field is polled for it.
    QTRY_VERIFY(QtWidget(form_->Edit1)->text().contains(u'7'));
}

void WindowTests::failedRunShowsTheErrorBox_data()
{
    QTest::addColumn<QString>("side");
    QTest::addColumn<QString>("points");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("circleDrawn");
    QTest::addColumn<bool>("inCircleZero"); // else both results stay as the last run left them

    QTest::newRow("side not an integer") << u"abc"_qs << u"100"_qs << u"'abc' is not a valid integer value."_qs
                                         << false << false;
    QTest::newRow("points not an integer") << u"5"_qs << u"1.5"_qs << u"'1.5' is not a valid integer value."_qs
                                           << false << false;
    // Here the failure comes after the circle is drawn but before either result is written.
    QTest::newRow("side 0") << u"0"_qs << u"100"_qs << u"Invalid floating point operation."_qs << true << false;
    // The count of 0 is written before the estimate fails, so Edit3 changes while Edit4 keeps the
    // last run's text.
    QTest::newRow("no points") << u"5"_qs << u"0"_qs << u"Invalid floating point operation."_qs << true << true;
}

void WindowTests::failedRunShowsTheErrorBox()
{
    QFETCH(QString, side);
    QFETCH(QString, points);
    QFETCH(QString, message);
    QFETCH(bool, circleDrawn);
    QFETCH(bool, inCircleZero);
    // A normal run first leaves results and a picture, so that what the failing run changes can be
    // told from what it leaves alone.
    QTest::mouseClick(QtWidget(form_->Button1), Qt::LeftButton);
    const QString inCircle = QtWidget(form_->Edit3)->text();
    const QString estimate = QtWidget(form_->Edit4)->text();
    QVERIFY(!estimate.isEmpty());
    TypeInto(QtWidget(form_->Edit1), side);
    TypeInto(QtWidget(form_->Edit2), points);

    // The click does not return while the box is open. AnswerMessageBox() reads and closes it from
    // a timer in the box's own event loop, which lets the click finish.
    const ShownMessageBox box =
        AnswerMessageBox([&] { QTest::mouseClick(QtWidget(form_->Button1), Qt::LeftButton); });

    // Without a box the other fields hold only defaults, so this is checked before them.
    QVERIFY(box.Shown);
    QCOMPARE(box.Text, message);
    QCOMPARE(box.Title, ToQString(Application->Title()));
    QCOMPARE(box.Icon, QMessageBox::Critical);
    QCOMPARE(box.Buttons, QMessageBox::Ok);
    QCOMPARE(QtWidget(form_->Edit3)->text(), inCircleZero ? u"0"_qs : inCircle);
    QCOMPARE(QtWidget(form_->Edit4)->text(), estimate);
    const PictureContents picture = Examine(ShownPicture());
    // The first run's points must be gone even when the input was rejected, so the picture is
    // cleared before the failure. Whether a circle follows depends on how far the run got.
    QCOMPARE(picture.RedPixels, 0);
    QCOMPARE(picture.CirclePixels > 0, circleDrawn);

    // The window stays usable: the next press runs normally.
    QVERIFY(QTest::qWaitForWindowActive(Window()));
    TypeInto(QtWidget(form_->Edit1), u"5"_qs);
    TypeInto(QtWidget(form_->Edit2), u"100"_qs);
    // Typing left the focus in Edit2; two steps back lead over Edit1 to the button, which Enter
    // then presses.
    Press(Qt::Key_Tab, Qt::ShiftModifier);
    Press(Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), QtWidget(form_->Button1));
    // Used although no box is expected: if one did appear, it would be closed and reported, not
    // left blocking the test.
    const ShownMessageBox none = AnswerMessageBox([&] { Press(Qt::Key_Return); });
    QVERIFY(!none.Shown);
    QVERIFY(!QtWidget(form_->Edit3)->text().isEmpty());
    QVERIFY(!QtWidget(form_->Edit4)->text().isEmpty());
    QVERIFY(Examine(ShownPicture()).RedPixels > 0);
}

void WindowTests::pastedTextOfAnyLengthReachesTheErrorMessage_data()
{
    QTest::addColumn<QString>("pasted");

    // Beyond QLineEdit's own limit of 32,767 characters.
    QTest::newRow("32,768 digits") << u"1234567890"_qs.repeated(3277).left(32768);
    // 16 characters times 65,536 make 1,048,576. The row above cuts 32,770 digits to 32,768, one
    // more than the limit.
    QTest::newRow("1 MB of digits and letters") << u"0123456789abcdef"_qs.repeated(1 << 16);
}

void WindowTests::pastedTextOfAnyLengthReachesTheErrorMessage()
{
    QFETCH(QString, pasted);
    QGuiApplication::clipboard()->setText(pasted);
    // Edit1 is read by the run and ends up in the message; Edit3 checks that a result field takes
    // long text as well.
    for (EditWidget* field : {QtWidget(form_->Edit1), QtWidget(form_->Edit3)}) {
        QTest::mouseClick(field, Qt::LeftButton);
        field->selectAll();
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
        // Comparing the length first tells a cut text from an altered one.
        QCOMPARE(field->text().size(), pasted.size());
        QCOMPARE(field->text(), pasted);
    }

    // The row of digits alone fails too: a number that long does not fit an integer and gets the
    // same message as letters do.
    const ShownMessageBox box = AnswerMessageBox([&] { QTest::mouseClick(QtWidget(form_->Button1), Qt::LeftButton); });

    QVERIFY(box.Shown);
    const QString message = u'\'' + pasted + u"' is not a valid integer value."_qs;
    // The message must come through whole where it is copied and where it is read aloud. The box's
    // displayed text is not compared in this test.
    QCOMPARE(box.Copied, CopiedFromBox(ToQString(Application->Title()), message));
    QCOMPARE(box.Spoken, message);
    QCOMPARE(QtWidget(form_->Edit1)->text(), pasted);
}

void WindowTests::fieldsAreNamedByTheirLabels_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("name");

    QTest::newRow("Edit1") << u"Edit1"_qs << u"Сторона"_qs;
    QTest::newRow("Edit2") << u"Edit2"_qs << u"Кількість точок"_qs;
    QTest::newRow("Edit3") << u"Edit3"_qs << u"У колі"_qs;
    QTest::newRow("Edit4") << u"Edit4"_qs << u"Число Пі"_qs;
}

void WindowTests::fieldsAreNamedByTheirLabels()
{
    QFETCH(QString, field);
    QFETCH(QString, name);
    // A line edit has no caption of its own, so a screen reader needs a name tied to it from
    // elsewhere. The interface belongs to Qt's accessibility cache and must not be deleted here.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(Control(field));
    QVERIFY(accessible);
    QCOMPARE(accessible->text(QAccessible::Name), name);
}

void WindowTests::iconIs32By32With32Bits()
{
    const QIcon icon = QApplication::windowIcon();
    QCOMPARE(icon.availableSizes(), QList<QSize>{QSize(32, 32)});
    // The explicit ratio of 1.0 keeps a scaled screen from yielding a pixmap with more than 32 ×
    // 32 pixels.
    const QImage image = icon.pixmap(QSize(32, 32), 1.0).toImage();
    QCOMPARE(image.size(), QSize(32, 32));
    QCOMPARE(image.depth(), 32);
    // A depth of 32 also fits a format whose fourth byte is unused, so the alpha channel is
    // checked separately.
    QVERIFY(image.hasAlphaChannel());
    int red = 0;
    // Counts fully opaque pure red only; blended or half-transparent pixels at the edges do not
    // match.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            red += image.pixel(x, y) == (kRed | 0xFF000000);
    QVERIFY(red > 0);
}

// The application object has to exist before any form is made and must outlive the tests. qExec()
// returns the number of failures, so the exit status is 0 only when the tests pass.
int main(int argc, char* argv[])
{
    TApplication application(argc, argv);
    Application->Initialize();
    WindowTests tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "WindowTests.moc"
