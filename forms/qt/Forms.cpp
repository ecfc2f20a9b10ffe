#include "QtForms.h"

#include "ErrorBox.h"
#include "Translations.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QIcon>
#include <QRawFont>
#include <QShowEvent>
#include <QStyleFactory>
#include <QTimer>
#include <QtEndian>

#include <algorithm>
#include <chrono>
#include <iterator>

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

// The desktop's colours, as Qt's palette has them, for the canvases.
void TakeSystemColors()
{
    const QPalette palette = QGuiApplication::palette();
    SetSystemColor(clBtnFace, palette.color(QPalette::Button).rgb());
    SetSystemColor(clWindowText, palette.color(QPalette::WindowText).rgb());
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
        TakeSystemColors();
    return QApplication::event(event);
}

TApplication::TNative::TNative(int& argc, char** argv, const char* programPath)
    : Check(programPath), Object(argc, argv)
{
    Check.DisplayOpened();
}

TApplication::TApplication(int& argc, char** argv)
    : native_(std::make_unique<TNative>(argc, argv, argc > 0 ? argv[0] : "")),
      title_(ApplicationTitleOf(FromQString(QCoreApplication::arguments().value(0))))
{
    Application = this;
}

TApplication::~TApplication()
{
    forms_.clear();
    Application = nullptr;
}

void TApplication::Initialize()
{
    // The classic controls, not the desktop's current style.
    native_->Object.setStyle(QStyleFactory::create(QStringLiteral("Windows")));
    TakeSystemColors();
    // Qt's own texts, such as a field's context menu, in the user's language.
    LoadQtTranslations(native_->Object, QLocale::system());
    if (QFileInfo::exists(kMainIcon))
        QApplication::setWindowIcon(QIcon(kMainIcon));
}

void TApplication::SetApplicationId(std::u16string_view id)
{
    // The name of the installed launcher: the desktop matches the window to it, and on Wayland it
    // is the window's application id.
    QGuiApplication::setDesktopFileName(ToQString(id));
}

void TApplication::Run()
{
    if (TForm* form = MainForm())
        QtWidget(form)->show();
    native_->Check.Started();
    QApplication::exec();
}

void TApplication::ProcessMessages()
{
    QCoreApplication::processEvents();
}

void TApplication::HandleException(const std::exception& error)
{
    // Over the window the user was working in, which gets the activation back afterwards.
    QWidget* owner = QApplication::activeWindow();
    if (!owner && MainForm())
        owner = QtWidget(MainForm());
    TErrorBox box(ToQString(title_), ToQString(ErrorBoxText(error)), owner);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
    // Where no window manager hands the activation back to the owner, the window would be left
    // without the focus.
    if (owner)
        owner->activateWindow();
}

bool HandToApplication(const std::exception& error)
{
    if (!Application)
        return false;
    Application->HandleException(error);
    return true;
}

std::u16string ApplicationTitleOf(std::u16string_view executablePath)
{
    QString name = QFileInfo(ToQString(executablePath)).fileName();
    if (const qsizetype dot = name.indexOf(u'.'); dot >= 0)
        name.truncate(dot);
    return FromQString(name.left(1) + name.mid(1).toLower());
}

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

int TForm::TNative::Scaled(int designPixels) const
{
    if (TextHeight == DesignTextHeight)
        return designPixels;
    return qRound(static_cast<double>(designPixels) * TextHeight / DesignTextHeight);
}

TForm::TForm() : native_(std::make_unique<TNative>())
{
    native_->Window = std::make_unique<FormWindow>();
}

TForm::~TForm() = default;

void TForm::Show()
{
    native_->Window->show();
}

void TForm::BeginLoad(std::u16string_view caption, TColor color, const TFontDeclaration& font, int designTextHeight)
{
    FormWindow& window = *native_->Window;
    window.setWindowTitle(ToQString(caption));
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, QColor::fromRgb(ColorToPixel(color)));
    window.setPalette(palette);
    window.setFont(DeclaredFont(font, window.logicalDpiY()));
    const TextMetrics metrics = DesktopTextMetrics(window.font());
    native_->TextAscent = metrics.Ascent;
    native_->TextHeight = metrics.Height;
    native_->DesignTextHeight = designTextHeight;
}

namespace {

// Places a control's widget, scaled to the form's font, and names it.
void Place(QWidget& widget, const TControlProperties& properties, const TForm::TNative& form)
{
    widget.setObjectName(QLatin1StringView(properties.Name));
    const TRect& bounds = properties.Bounds;
    widget.setGeometry(form.Scaled(bounds.Left), form.Scaled(bounds.Top), form.Scaled(bounds.Right - bounds.Left),
                       form.Scaled(bounds.Bottom - bounds.Top));
}

template <class Control>
std::unique_ptr<Control> MakeControl(const TControlProperties& properties, QWidget* widget)
{
    return std::make_unique<Control>(properties.Name, std::make_unique<TControl::TNative>(TControl::TNative{widget}));
}

} // namespace

void TForm::Create(TButton*& button, const TControlProperties& properties)
{
    auto* widget = new ButtonWidget(native_->Window.get()); // owned by the window
    Place(*widget, properties, *native_);
    widget->setText(ToQString(properties.Text));
    button = Adopt(MakeControl<TButton>(properties, widget));
}

void TForm::Create(TEdit*& edit, const TControlProperties& properties)
{
    auto* widget = new EditWidget(native_->Window.get()); // owned by the window
    Place(*widget, properties, *native_);
    widget->SetText(ToQString(properties.Text));
    // A field is as high as its text plus eight one-pixel borders: 21 pixels at a text height of 13.
    widget->resize(widget->width(), native_->TextHeight + 8);
    edit = Adopt(MakeControl<TEdit>(properties, widget));
}

void TForm::Create(TLabel*& label, const TControlProperties& properties)
{
    auto* widget = new LabelWidget(native_->Window.get()); // owned by the window
    Place(*widget, properties, *native_);
    widget->setText(ToQString(properties.Text));
    // A label is as large as its text. Its baseline sits the desktop ascent below its top, where
    // the text of a field beside it has its baseline too.
    widget->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    widget->setContentsMargins(0, std::max(0, native_->TextAscent - widget->fontMetrics().ascent()), 0, 0);
    widget->resize(widget->fontMetrics().horizontalAdvance(widget->text()), native_->TextHeight);
    label = Adopt(MakeControl<TLabel>(properties, widget));
}

void TForm::Create(TPaintBox*& paintBox, const TControlProperties& properties)
{
    paintBox = Adopt(MakeControl<TPaintBox>(properties, nullptr));
    auto* widget = new PaintBoxWidget(*paintBox, native_->Window.get()); // owned by the window
    paintBox->Native().Widget = widget;
    Place(*widget, properties, *native_);
}

void TForm::BindClick(TButton& button, std::function<void()> handler)
{
    QObject::connect(QtWidget(&button), &QAbstractButton::clicked, native_->Window.get(),
                     [handler = std::move(handler)] { Application->Dispatch(handler); });
}

void TForm::EndLoad(const std::vector<TControlProperties>& controls, int clientWidth, int clientHeight)
{
    FormWindow& window = *native_->Window;
    const auto widgetOf = [&](const char* name) {
        return window.findChild<QWidget*>(QLatin1StringView(name), Qt::FindDirectChildrenOnly);
    };
    std::vector<TControlProperties> tabStops;
    std::copy_if(controls.begin(), controls.end(), std::back_inserter(tabStops),
                 [](const TControlProperties& control) { return control.TabOrder != kNoTabStop; });
    std::stable_sort(tabStops.begin(), tabStops.end(),
                     [](const TControlProperties& a, const TControlProperties& b) { return a.TabOrder < b.TabOrder; });
    for (std::size_t i = 1; i < tabStops.size(); ++i)
        QWidget::setTabOrder(widgetOf(tabStops[i - 1].Name), widgetOf(tabStops[i].Name));
    // Qt would focus the first control created; the window's first activation focuses the first
    // in the tab order.
    if (!tabStops.empty())
        widgetOf(tabStops.front().Name)->setFocus();

    for (const TControlProperties& control : controls) {
        auto* label = qobject_cast<QLabel*>(widgetOf(control.Name));
        if (!label || !control.FocusControl)
            continue;
        QWidget* named = widgetOf(control.FocusControl);
        Q_ASSERT_X(named, "TForm::Load", "a label names a control the form does not declare");
        label->setBuddy(named);
    }

    window.resize(native_->Scaled(clientWidth), native_->Scaled(clientHeight));
}

// ---- Controls ----------------------------------------------------------------------------------

TControl::TControl(std::string name, std::unique_ptr<TNative> native)
    : name_(std::move(name)), native_(std::move(native))
{
}

TControl::~TControl() = default;

std::u16string TEdit::Text() const
{
    return FromQString(QtWidget(this)->text());
}

void TEdit::SetText(std::u16string_view text)
{
    QtWidget(this)->SetText(ToQString(text));
}
