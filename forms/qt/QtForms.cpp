#include "QtForms.h"

#include "ErrorBox.h"
#include "SysUtils.h"
#include "Translations.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QIcon>
#include <QRawFont>
#include <QCloseEvent>
#include <QShowEvent>
#include <QStyleFactory>
#include <QTimer>
#include <QtEndian>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <utility>

namespace {

// Where a font that window layouts are commonly designed with is missing, a metric-compatible copy
// that a distribution ships under another name, so that texts keep the widths they were laid out
// for.
struct FontSubstitute {
    const char* Family;
    const char* File;
};
constexpr FontSubstitute kFontSubstitutes[] = {
    {"Tahoma", "/usr/share/wine/fonts/tahoma.ttf"}, // Debian's fonts-wine
};

// The program's icon, where its resources have one.
constexpr auto kMainIcon = QLatin1StringView(":/MainIcon.png");

// A window manager activates a new window as it maps it, within milliseconds; a quarter of a
// second is ample for one to do so, and passes unnoticed before the user's first key press.
constexpr std::chrono::milliseconds kActivationGrace(250);

QFont DeclaredFont(const TFontDeclaration& declaration, int dotsPerInch)
{
    const QString family = QString::fromLatin1(declaration.Name);
    if (!QFontDatabase::hasFamily(family)) {
        for (const FontSubstitute& substitute : kFontSubstitutes) {
            if (family == QLatin1StringView(substitute.Family))
                QFontDatabase::addApplicationFont(QString::fromLatin1(substitute.File));
        }
    }
    QFont font(family);
    font.setStyleHint(QFont::SansSerif); // with no such family, any sans font
    // The point size becomes a whole number of pixels, the character height the layout was
    // designed with: 8 points at 96 dots per inch are 11 pixels.
    font.setPixelSize(qRound(declaration.Size * dotsPerInch / 72.0));
    return font;
}

// A font's ascent and text height as the layouts' home desktop measures them: the font's Windows
// ascent and descent (usWinAscent and usWinDescent of its OS/2 table) at its pixel size, each
// rounded. Qt may measure by a font's typographic metrics instead; for Tahoma at 11 pixels those
// give a height of 11, where the layouts count 13.
struct TextMetrics {
    int Ascent;
    int Height;
};

TextMetrics DesktopTextMetrics(const QFont& font)
{
    constexpr int kWinAscentOffset = 74; // usWinAscent, then usWinDescent, each 16 bits big-endian
    const QRawFont raw = QRawFont::fromFont(font);
    const QByteArray os2 = raw.isValid() ? raw.fontTable("OS/2") : QByteArray();
    if (os2.size() >= kWinAscentOffset + 4 && raw.unitsPerEm() > 0) {
        const auto* winMetrics = reinterpret_cast<const uchar*>(os2.constData()) + kWinAscentOffset;
        const qreal pixelsPerUnit = raw.pixelSize() / raw.unitsPerEm();
        const int ascent = qRound(qFromBigEndian<quint16>(winMetrics) * pixelsPerUnit);
        const int descent = qRound(qFromBigEndian<quint16>(winMetrics + 2) * pixelsPerUnit);
        return {ascent, ascent + descent};
    }
    const QFontMetrics metrics(font);
    return {metrics.ascent(), metrics.height()};
}

} // namespace

// ---- The application ---------------------------------------------------------------------------

ApplicationObject::ApplicationObject(int& argc, char** argv) : QApplication(argc, argv) {}

bool ApplicationObject::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        if (!HandToApplication(error))
            throw;
        return false;
    }
}

bool ApplicationObject::event(QEvent* event)
{
    if (event->type() == QEvent::ApplicationPaletteChange)
        TakeDesktopSettings();
    return QApplication::event(event);
}

QtApplication::QtApplication(int& argc, char** argv) : check_(argc > 0 ? argv[0] : ""), object_(argc, argv)
{
    check_.DisplayOpened();
}

std::u16string QtApplication::ExecutablePath() const
{
    return FromQString(QCoreApplication::arguments().value(0));
}

void QtApplication::Initialize()
{
    // The classic controls, not the desktop's current style.
    object_.setStyle(QStyleFactory::create(QStringLiteral("Windows")));
    // Qt's own texts, such as a field's context menu, in the user's language.
    LoadQtTranslations(object_, QLocale::system());
    if (QFileInfo::exists(kMainIcon))
        QApplication::setWindowIcon(QIcon(kMainIcon));
}

void QtApplication::SetApplicationId(std::u16string_view id)
{
    // The name of the installed launcher: the desktop matches the window to it, and on Wayland it
    // is the window's application id.
    QGuiApplication::setDesktopFileName(ToQString(id));
}

void QtApplication::Run(TForm::TNative& mainForm)
{
    mainForm.Show();
    check_.Started();
    QApplication::exec();
}

void QtApplication::ProcessMessages()
{
    QCoreApplication::processEvents();
}

void QtApplication::AnswerTheWindowSystem()
{
    // A window manager on X11 and a Wayland compositor ping a window now and then, and take one
    // that does not answer within seconds for hung: they offer to end it. Their events are handled
    // here, the pings answered and what is due repainted; the user's input stays in Qt's queue for
    // the handler's end. Qt's offscreen platform has nobody to answer.
    static const bool answering = QGuiApplication::platformName() != QLatin1StringView("offscreen");
    if (!answering)
        return;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void QtApplication::EventHandled()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* form = dynamic_cast<FormWindow*>(window))
            form->CloseIfDue();
}

void QtApplication::ShowErrorBox(std::u16string_view title, std::u16string_view message)
{
    // Over the window the user was working in, which gets the activation back afterwards.
    QWidget* owner = QApplication::activeWindow();
    if (!owner && Application && Application->MainForm())
        owner = QtWidget(Application->MainForm());
    TErrorBox box(ToQString(title), ToQString(message), owner);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
    // Where no window manager hands the activation back to the owner, the window would be left
    // without the focus.
    if (owner)
        owner->activateWindow();
}

namespace port {

std::unique_ptr<TApplication::TNative> MakeApplication(int& argc, char** argv)
{
    return std::make_unique<QtApplication>(argc, argv);
}

std::unique_ptr<TForm::TNative> MakeForm()
{
    return std::make_unique<QtForm>();
}

std::u16string_view FileName(std::u16string_view path)
{
    const auto slash = path.find_last_of(u'/');
    return slash == std::u16string_view::npos ? path : path.substr(slash + 1);
}

std::u16string LowerCase(std::u16string_view text)
{
    return FromQString(ToQString(text).toLower());
}

// The desktop's colours, as Qt's palette has them.
TPixel DesktopColor(TColor color)
{
    const QPalette palette = QGuiApplication::palette();
    return palette.color(color == clWindowText ? QPalette::WindowText : QPalette::Button).rgb();
}

char16_t DecimalSeparator()
{
    return TFormatSettings::FromLocale("").DecimalSeparator;
}

std::uint64_t SeedClock()
{
    return static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

} // namespace port

// ---- Forms -------------------------------------------------------------------------------------

FormWindow::FormWindow() : TGuarded(nullptr) {}

void FormWindow::showEvent(QShowEvent* event)
{
    TGuarded::showEvent(event);
    if (!shown_ && isWindow()) {
        shown_ = true;
        ActivateIfNobodyDoes();
    }
}

void FormWindow::closeEvent(QCloseEvent* event)
{
    if (Application && Application->Handling()) {
        event->ignore();
        closeDue_ = true;
        return;
    }
    closeDue_ = false;
    TGuarded::closeEvent(event);
}

void FormWindow::CloseIfDue()
{
    if (std::exchange(closeDue_, false))
        close();
}

void FormWindow::ActivateIfNobodyDoes()
{
    // Without a window manager (a kiosk session started straight into the program) nothing
    // activates a new window: no control would have the focus, and keys would go nowhere until
    // the user clicked. Where a window manager is at work this only asks it, should it not have
    // activated any window of the application by then, and it decides.
    QTimer::singleShot(kActivationGrace, this, [this] {
        if (isVisible() && !isMinimized() && !QApplication::activeWindow())
            activateWindow();
    });
}

QtForm::QtForm() : window_(std::make_unique<FormWindow>()) {}

void QtForm::SetCaption(std::u16string_view caption)
{
    window_->setWindowTitle(ToQString(caption));
}

void QtForm::SetColor(TColor color)
{
    QPalette palette = window_->palette();
    palette.setColor(QPalette::Window, QColor::fromRgb(ColorToPixel(color)));
    window_->setPalette(palette);
}

int QtForm::SetFont(const TFontDeclaration& font)
{
    window_->setFont(DeclaredFont(font, window_->logicalDpiY()));
    const TextMetrics metrics = DesktopTextMetrics(window_->font());
    textAscent_ = metrics.Ascent;
    textHeight_ = metrics.Height;
    return textHeight_;
}

namespace {

// Places a control's widget, as given, and names it.
void Place(QWidget& widget, const TControlPlace& place)
{
    widget.setObjectName(QLatin1StringView(place.Name));
    const TRect& bounds = place.Bounds;
    widget.setGeometry(bounds.Left, bounds.Top, bounds.Right - bounds.Left, bounds.Bottom - bounds.Top);
}

QWidget* WidgetOf(TControl::TNative& control)
{
    return dynamic_cast<QtWidgetHolder&>(control).Widget;
}

} // namespace

std::unique_ptr<TControl::TNative> QtForm::CreateButton(const TControlPlace& place, std::function<void()> onClick)
{
    auto* widget = new ButtonWidget(window_.get()); // owned by the window
    Place(*widget, place);
    widget->setText(ToQString(place.Text));
    if (onClick)
        QObject::connect(widget, &QAbstractButton::clicked, window_.get(), std::move(onClick));
    return std::make_unique<QtControl>(widget);
}

std::unique_ptr<TEdit::TNative> QtForm::CreateEdit(const TControlPlace& place)
{
    auto* widget = new EditWidget(window_.get()); // owned by the window
    Place(*widget, place);
    widget->SetText(ToQString(place.Text));
    // A field is as high as its text plus eight one-pixel borders: 21 pixels at a text height of 13.
    widget->resize(widget->width(), textHeight_ + 8);
    return std::make_unique<QtEdit>(widget);
}

std::unique_ptr<TControl::TNative> QtForm::CreateLabel(const TControlPlace& place)
{
    auto* widget = new LabelWidget(window_.get()); // owned by the window
    Place(*widget, place);
    widget->setText(ToQString(place.Text));
    // A label is as large as its text. Its baseline sits the desktop ascent below its top, where
    // the text of a field beside it has its baseline too.
    widget->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    widget->setContentsMargins(0, std::max(0, textAscent_ - widget->fontMetrics().ascent()), 0, 0);
    widget->resize(widget->fontMetrics().horizontalAdvance(widget->text()), textHeight_);
    return std::make_unique<QtControl>(widget);
}

std::unique_ptr<TPaintBox::TNative> QtForm::CreatePaintBox(const TControlPlace& place, TPaintBox& paintBox)
{
    auto* widget = new PaintBoxWidget(paintBox, window_.get()); // owned by the window
    Place(*widget, place);
    return std::make_unique<QtPaintBox>(widget);
}

void QtForm::SetLabelFor(TControl::TNative& label, TControl::TNative& control)
{
    // The buddy names the field for screen readers, as it gives a label's mnemonic its field.
    static_cast<QLabel*>(WidgetOf(label))->setBuddy(WidgetOf(control));
}

void QtForm::SetTabOrder(std::span<TControl::TNative* const> tabStops)
{
    for (std::size_t i = 1; i < tabStops.size(); ++i)
        QWidget::setTabOrder(WidgetOf(*tabStops[i - 1]), WidgetOf(*tabStops[i]));
    // Qt would focus the first control created; the window's first activation focuses the first
    // in the tab order.
    if (!tabStops.empty())
        WidgetOf(*tabStops.front())->setFocus();
}

void QtForm::SetClientSize(int width, int height)
{
    window_->resize(width, height);
}

void QtForm::Show()
{
    window_->show();
}

// ---- Controls ----------------------------------------------------------------------------------

std::u16string QtEdit::Text() const
{
    return FromQString(static_cast<EditWidget*>(Widget)->text());
}

void QtEdit::SetText(std::u16string_view text)
{
    static_cast<EditWidget*>(Widget)->SetText(ToQString(text));
}
