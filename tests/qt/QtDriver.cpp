// The behaviour table's driver on Qt: keys and clicks through Qt Test, as the window system hands
// them to the window, and what the widgets show read back from them.

#include "MessageBoxes.h"
#include "QtForms.h"
#include "ScaledPicture.h"
#include "WindowDriver.h"

#include "SysUtils.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QClipboard>
#include <QFontInfo>
#include <QProcess>
#include <QTest>

#include <map>
#include <memory>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// A wait that did not end as it should fails the test that waited.
void Expect(bool waited, const char* what)
{
    // ADD_FAILURE records the failure without throwing or returning, so the driver carries on with
    // the steps after a wait that ran out.
    if (!waited)
        ADD_FAILURE() << "waited in vain: " << what;
}

// Calls back whenever the widget it filters is painted.
class PaintWatcher : public QObject {
public:
    // The callback runs inside the widget's paint event, before the widget draws, so it must not
    // block.
    explicit PaintWatcher(std::function<void()> onPaint) : onPaint_(std::move(onPaint)) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            onPaint_();
        // False passes the event on to the widget; true would swallow the paint and leave the area
        // undrawn.
        return false;
    }

private:
    std::function<void()> onPaint_;
};

// Extra holds the modifiers a key carries by itself, apart from those the chord asks for.
struct KeyOf {
    const char* Name;
    Qt::Key Key;
    Qt::KeyboardModifiers Extra;
};

// The main Enter and the keypad's are different Qt keys, and the keypad's also needs its modifier.
// One-character keys are not listed: KeyCode works them out.
constexpr KeyOf kKeys[] = {
    {"Tab", Qt::Key_Tab, {}},       {"Space", Qt::Key_Space, {}},  {"Enter", Qt::Key_Return, {}},
    {"KeypadEnter", Qt::Key_Enter, Qt::KeypadModifier},            {"Escape", Qt::Key_Escape, {}},
    {"Left", Qt::Key_Left, {}},     {"Right", Qt::Key_Right, {}},  {"Up", Qt::Key_Up, {}},
    {"Down", Qt::Key_Down, {}},     {"End", Qt::Key_End, {}},
};

// Everything here goes through form_, so Open must come before any other call that touches the
// form. Controls are looked up by name on each call, and no widget pointer is kept between calls.
class QtDriver final : public TWindowDriver {
public:
    void Open(TFormKind form) override
    {
        form_ = MakeFormUnderTest(form);
        FormWidget()->show();
        // A throw rather than Expect: keys and focus mean nothing on a window that is not active,
        // so the test cannot go on.
        if (!QTest::qWaitForWindowActive(FormWidget()))
            throw std::runtime_error("the form was never activated");
    }

    void Close() override { form_ = {}; }

    void Press(const TKeyChord& chord) override
    {
        // The key goes to the window, not to a named widget, so Qt picks the receiver by the
        // current focus. A Tab therefore moves on from wherever the previous press or click left
        // it.
        QTest::keyClick(FormWidget()->windowHandle(), KeyCode(chord), Modifiers(chord));
    }

    void Click(const std::string& control) override { QTest::mouseClick(Widget(control), Qt::LeftButton); }

    void TypeInto(const std::string& field, const std::u16string& text) override
    {
        QLineEdit* edit = Field(field);
        QTest::mouseClick(edit, Qt::LeftButton);
        edit->selectAll();
        // With no characters to type, nothing would replace the selected text, so Delete clears
        // it.
        if (text.empty())
            QTest::keyClick(edit, Qt::Key_Delete);
        for (const QChar c : ToQString(text)) {
            // Qt Test knows the keys of ASCII characters alone; a key press of no known key
            // brings any other character's text.
            if (c.unicode() < 0x80)
                QTest::keyClick(edit, c.toLatin1());
            else
                QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }

    // The whole text reaches the field in one edit, unlike TypeInto's key by key. The selection
    // made first means the paste replaces the old text, and the clipboard keeps the new one
    // afterwards.
    void PasteInto(const std::string& field, const std::u16string& text) override
    {
        QGuiApplication::clipboard()->setText(ToQString(text));
        QLineEdit* edit = Field(field);
        QTest::mouseClick(edit, Qt::LeftButton);
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    }

    void Resize(int clientWidth, int clientHeight) override
    {
        const QSize size(clientWidth, clientHeight);
        // Both resize() and size() leave out the window frame, so the numbers compared are those
        // of the client area.
        FormWidget()->resize(size);
        Expect(QTest::qWaitFor([&] { return FormWidget()->size() == size; }), "the window resized");
    }

    void LeaveAndComeBack() override
    {
        // This window lives until the function returns, so the form gets its activation back by
        // asking for it, not because the other window closed.
        QWidget other;
        other.show();
        other.activateWindow();
        Expect(QTest::qWaitForWindowActive(&other), "the other window activated");
        FormWidget()->activateWindow();
        Expect(QTest::qWaitForWindowActive(FormWidget()), "the form activated again");
    }

    void MinimiseAndRestore() override
    {
        FormWidget()->showMinimized();
        // Waiting here makes sure that the form really was minimised before it is restored;
        // otherwise the two requests could run together.
        Expect(QTest::qWaitFor([&] { return FormWidget()->isMinimized(); }), "the form minimised");
        FormWidget()->showNormal();
        FormWidget()->activateWindow();
        Expect(QTest::qWaitForWindowActive(FormWidget()), "the form restored and activated");
    }

    void CoverAndUncover() override
    {
        QWidget* area = Widget("PaintBox1");
        {
            // The cover has no parent, so it is a window of its own and its geometry is in screen
            // coordinates, hence mapToGlobal. The end of the block destroys it, which uncovers the
            // area.
            QWidget cover;
            cover.setGeometry(QRect(area->mapToGlobal(QPoint(0, 0)), area->size()));
            cover.show();
            Expect(QTest::qWaitForWindowExposed(&cover), "the cover shown");
        }
        FormWidget()->activateWindow();
        Expect(QTest::qWaitForWindowActive(FormWidget()), "the form activated again");
    }

    // Clicks the button and returns one entry per paint of the drawing area during the run, each
    // with the watched fields' texts at that moment. The press sets running, the release starts
    // the run through the form's handler, and the handler connected last clears running. Paints
    // before or after the run are not recorded.
    std::vector<TFieldTexts> RunWithInputDuring(const std::string& button, char16_t key, const std::string& field,
                                                const std::vector<std::string>& watched) override
    {
        auto* pressed = QtWidget(static_cast<const TButton*>(form_.Controls.at(button)));
        bool running = false;
        std::vector<TFieldTexts> paints;
        const QMetaObject::Connection started =
            QObject::connect(pressed, &QPushButton::pressed, [&] { running = true; });
        // Connected after the form's own handler, so called once the run is over.
        const QMetaObject::Connection ended = QObject::connect(pressed, &QPushButton::clicked, [&] { running = false; });
        PaintWatcher watcher([&] {
            if (!running)
                return;
            // The list is empty only at the first paint of the run, so the key is sent exactly
            // once, and at a time when the run is certainly under way.
            if (paints.empty())
                TypeDuringTheRun(key, field);
            TFieldTexts texts;
            for (const std::string& name : watched)
                texts[name] = Text(name);
            paints.push_back(std::move(texts));
        });
        Widget("PaintBox1")->installEventFilter(&watcher);
        QTest::mouseClick(pressed, Qt::LeftButton);
        Widget("PaintBox1")->removeEventFilter(&watcher);
        // Both handlers refer to the local running, while the button outlives this call; left
        // connected, the next click would write to a variable that is gone.
        QObject::disconnect(started);
        QObject::disconnect(ended);
        // The key waits in the queue for the event loop.
        Expect(QTest::qWaitFor([&] { return Text(field).find(key) != std::u16string::npos; }), "the key typed during the run");
        return paints;
    }

    TShownErrorBox AnswerErrorBox(const std::function<void()>& action) override
    {
        const ShownMessageBox box = AnswerMessageBox(action);
        // Only a box that showed took the activation away, so without one there is nothing to wait
        // for.
        if (box.Shown)
            Expect(QTest::qWaitForWindowActive(FormWidget()), "the form active again after the box");
        // Buttons is compared as a whole set: OK with Cancel beside it gives false for
        // OkButtonOnly.
        return {.Shown = box.Shown,
                .Title = FromQString(box.Title),
                .Text = FromQString(box.Text),
                .ErrorIcon = box.Icon == QMessageBox::Critical,
                .OkButtonOnly = box.Buttons == QMessageBox::Ok,
                .Modal = box.ApplicationModal,
                .Copied = FromQString(box.Copied),
                .Spoken = FromQString(box.Spoken)};
    }

    TShownWindow Window() override
    {
        FormWindow* window = FormWidget();
        // QFontInfo tells the family really used after font matching, while pixelSize() is the
        // size asked for, and is -1 for a font set in points.
        return {.Caption = FromQString(window->windowTitle()),
                .ClientWidth = window->width(),
                .ClientHeight = window->height(),
                .FontFamily = QFontInfo(window->font()).family().toStdString(),
                .FontPixels = window->font().pixelSize(),
                .BackgroundIsButtonFace = window->palette().color(QPalette::Window).rgb() == ColorToPixel(clBtnFace),
                .Visible = window->isVisible()};
    }

    std::u16string Text(const std::string& field) override { return FromQString(Field(field)->text()); }

    std::string Focused() override
    {
        QWidget* focused = QApplication::focusWidget();
        // No widget has the focus while the application is inactive, for instance; the answer is
        // then an empty name.
        return focused ? focused->objectName().toStdString() : std::string();
    }

    std::pair<int, int> Selection(const std::string& field) override
    {
        const QLineEdit* edit = Field(field);
        // Without a selection selectionStart() is -1, so the cursor stands for both ends: {2, 2}
        // after two characters. With "23" selected in "1234" the answer is {1, 3}, the end being
        // exclusive.
        if (!edit->hasSelectedText())
            return {edit->cursorPosition(), edit->cursorPosition()};
        return {edit->selectionStart(), edit->selectionEnd()};
    }

    TShownPlace Place(const std::string& control) override
    {
        QWidget* widget = Widget(control);
        const QRect bounds = widget->geometry();
        // The right and bottom edges are exclusive. QRect::right() is one less than left plus
        // width: for left 10 and width 75 it gives 84, where this gives 85.
        TShownPlace place{.Bounds = {bounds.left(), bounds.top(), bounds.left() + bounds.width(), bounds.top() + bounds.height()},
                          .Text = {},
                          .TakesFocus = widget->focusPolicy() != Qt::NoFocus,
                          .TextWidth = 0};
        // The text width is measured for labels alone; buttons and fields keep 0, and a control of
        // another kind keeps an empty text too.
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            place.Text = FromQString(label->text());
            place.TextWidth = QFontMetrics(label->font()).horizontalAdvance(label->text());
        } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
            place.Text = FromQString(button->text());
        } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
            place.Text = FromQString(edit->text());
        }
        return place;
    }

    // What the drawing area shows, on the canvas's grid.
    TShownPicture Picture() override
    {
        const TCanvas& canvas = form_.PaintBox->Canvas;
        return OnTheCanvasGrid(Shown(), canvas.Width(), canvas.Height());
    }

    bool ShownIsTheCanvas() override
    {
        const TShownPicture shown = Shown();
        // The widget's size is in logical pixels and the grabbed picture in device pixels: a width
        // of 301 at a ratio of 1.25 is 376.25, rounded to 376. The sizes are compared first, so
        // pixels are looked at only when both match.
        const QSize device = (QSizeF(Widget("PaintBox1")->size()) * Widget("PaintBox1")->devicePixelRatioF()).toSize();
        return shown.Width == device.width() && shown.Height == device.height() &&
               ShowsByNearestNeighbour(shown, form_.PaintBox->Canvas);
    }

    std::u16string AccessibleName(const std::string& field) override
    {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(Widget(field));
        // A widget without an accessible interface yields an empty name instead of a null
        // dereference.
        return accessible ? FromQString(accessible->text(QAccessible::Name)) : std::u16string();
    }

    std::u16string ApplicationTitle() override { return Application->Title(); }
    char16_t DecimalSeparator() override { return FormatSettings().DecimalSeparator; }
    int LabelWidthTolerance() const override { return 3; }

private:
    FormWindow* FormWidget() const { return QtWidget(form_.Form.get()); }

    // What the drawing area shows, in device pixels, as its paint draws it.
    TShownPicture Shown() const
    {
        // grab() has the widget paint itself into a pixmap, so windows lying over it do not show.
        // The conversion fixes 32 bits per pixel, which the cast of each row below depends on.
        const QImage shown = Widget("PaintBox1")->grab().toImage().convertToFormat(QImage::Format_RGB32);
        TShownPicture picture{shown.width(), shown.height(), {}};
        for (int y = 0; y < shown.height(); ++y) {
            const auto* row = reinterpret_cast<const TPixel*>(shown.constScanLine(y));
            // The top byte is forced to opaque, so that comparisons turn on colour alone:
            // 0x00112233 becomes 0xFF112233. Pixels are stored row by row, (x, y) at y * Width +
            // x.
            for (int x = 0; x < shown.width(); ++x)
                picture.Pixels.push_back(row[x] | 0xFF000000u);
        }
        return picture;
    }
    QWidget* Widget(const std::string& control) const { return QtWidget(form_.Controls.at(control)); }
    // Null for a control that is not a line edit, and the callers use the result unchecked: pass
    // only the names of edit fields.
    QLineEdit* Field(const std::string& field) const { return qobject_cast<QLineEdit*>(Widget(field)); }

    // A key typed into the field while a run holds the event loop, as the user's would be: through
    // the window system's queue, which the run leaves for its end. On X11, where the window answers
    // the window manager while a run goes on, it comes from the X server itself, a click into the
    // field then the key; on Qt's offscreen platform, which no one asks anything, from Qt's queue.
    void TypeDuringTheRun(char16_t key, const std::string& field) const
    {
        const QString text = QString(QChar(key));
        if (QGuiApplication::platformName() == QLatin1StringView("xcb")) {
            const QPoint centre = Widget(field)->mapToGlobal(Widget(field)->rect().center());
            // Started detached because this runs inside a paint of the run, on the thread that the
            // run holds; waiting for xdotool here would stall the run itself.
            QProcess::startDetached(u"xdotool"_s, {u"mousemove"_s, u"--sync"_s, QString::number(centre.x()),
                                                    QString::number(centre.y()), u"click"_s, u"1"_s, u"key"_s, text});
        } else {
            // postEvent only queues the event and takes ownership of it; sendEvent would change
            // the field in the middle of the run. It is addressed to the field directly, so no
            // click is needed first.
            QCoreApplication::postEvent(Widget(field),
                                        new QKeyEvent(QEvent::KeyPress, QKeySequence(text)[0].key(), Qt::NoModifier, text));
        }
    }

    static Qt::Key KeyCode(const TKeyChord& chord)
    {
        for (const KeyOf& key : kKeys)
            if (chord.Key == key.Name)
                return key.Key;
        // QKeySequence turns the character into its key, so "a" and "A" both give Qt::Key_A and
        // Shift must come from the chord. The size counts bytes, so a character beyond ASCII is
        // refused below, as is a misspelt name.
        if (chord.Key.size() == 1)
            return static_cast<Qt::Key>(QKeySequence(QString::fromStdString(chord.Key))[0].key());
        throw std::invalid_argument("no such key: " + chord.Key);
    }

    static Qt::KeyboardModifiers Modifiers(const TKeyChord& chord)
    {
        Qt::KeyboardModifiers modifiers;
        // The key's own modifiers join the chord's: KeypadEnter with Shift gives KeypadModifier
        // and ShiftModifier together.
        for (const KeyOf& key : kKeys)
            if (chord.Key == key.Name)
                modifiers |= key.Extra;
        if (chord.Shift)
            modifiers |= Qt::ShiftModifier;
        if (chord.Ctrl)
            modifiers |= Qt::ControlModifier;
        if (chord.Alt)
            modifiers |= Qt::AltModifier;
        return modifiers;
    }

    // Filled by Open and emptied by Close; opening again replaces the form held before.
    TFormUnderTest form_;
};

} // namespace

// Stands outside the unnamed namespace so that other files can link to it, while QtDriver itself
// stays hidden behind the interface. The driver returned has no form until Open.
std::unique_ptr<TWindowDriver> MakeWindowDriver()
{
    return std::make_unique<QtDriver>();
}
