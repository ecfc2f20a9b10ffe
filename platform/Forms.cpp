#include "Forms.h"

#include "ErrorBox.h"
#include "Exceptions.h"
#include "Translations.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QRawFont>
#include <QShowEvent>
#include <QStyleFactory>
#include <QTimer>
#include <QtEndian>

#include <algorithm>
#include <chrono>
#include <iterator>

TApplication* Application = nullptr;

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

TApplication::TApplication(int& argc, char** argv)
    : QApplication(argc, argv), title_(ApplicationTitleOf(arguments().value(0)))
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
    setStyle(QStyleFactory::create(QStringLiteral("Windows")));
    // Qt's own texts, such as a field's context menu, in the user's language.
    LoadQtTranslations(*this, QLocale::system());
}

void TApplication::AdoptForm(std::unique_ptr<TForm> form)
{
    forms_.push_back(std::move(form));
}

void TApplication::Run()
{
    if (TForm* form = MainForm())
        form->show();
    exec();
}

void TApplication::Dispatch(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const std::exception& error) {
        HandleException(error);
    }
}

void TApplication::HandleException(const std::exception& error)
{
    const auto* exception = dynamic_cast<const Exception*>(&error);
    QString message = exception ? exception->Message() : QString::fromUtf8(error.what());
    if (!message.isEmpty() && message.back() > u'.')
        message += u'.';
    // Over the window the user was working in, which gets the activation back afterwards.
    QWidget* owner = activeWindow() ? activeWindow() : MainForm();
    TErrorBox box(title_, message, owner);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
    // Where no window manager hands the activation back to the owner, the window would be left
    // without the focus.
    if (owner)
        owner->activateWindow();
}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        HandleException(error);
        return false;
    }
}

bool HandToApplication(const std::exception& error)
{
    if (!Application)
        return false;
    Application->HandleException(error);
    return true;
}

QString ApplicationTitleOf(const QString& executablePath)
{
    QString name = QFileInfo(executablePath).fileName();
    if (const qsizetype dot = name.indexOf(u'.'); dot >= 0)
        name.truncate(dot);
    return name.left(1) + name.mid(1).toLower();
}

TForm::TForm(QWidget* parent) : TGuarded(parent) {}

void TForm::showEvent(QShowEvent* event)
{
    TGuarded::showEvent(event);
    if (!shown_ && isWindow()) {
        shown_ = true;
        ActivateIfNobodyDoes();
    }
}

void TForm::ActivateIfNobodyDoes()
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

void TForm::BeginLoad(QStringView caption, TColor color, const TFontDeclaration& font, int designTextHeight)
{
    setWindowTitle(caption.toString());
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(ColorToRGB(color)));
    setPalette(palette);
    setFont(DeclaredFont(font, logicalDpiY()));
    const TextMetrics metrics = DesktopTextMetrics(this->font());
    textAscent_ = metrics.Ascent;
    textHeight_ = metrics.Height;
    designTextHeight_ = designTextHeight;
}

int TForm::Scaled(int designPixels) const
{
    if (textHeight_ == designTextHeight_)
        return designPixels;
    return qRound(static_cast<double>(designPixels) * textHeight_ / designTextHeight_);
}

void TForm::PlaceControl(const ControlProperties& properties)
{
    properties.Control->setObjectName(QLatin1StringView(properties.Name));
    const QRect& bounds = properties.Bounds;
    properties.Control->setGeometry(Scaled(bounds.left()), Scaled(bounds.top()), Scaled(bounds.width()),
                                    Scaled(bounds.height()));
}

void TForm::Place(TButton* button, const ControlProperties& properties)
{
    PlaceControl(properties);
    button->setText(properties.Text.toString());
}

void TForm::Place(TEdit* edit, const ControlProperties& properties)
{
    PlaceControl(properties);
    edit->SetText(properties.Text.toString());
    // A field is as high as its text plus eight one-pixel borders: 21 pixels at a text height of 13.
    edit->resize(edit->width(), textHeight_ + 8);
}

void TForm::Place(TLabel* label, const ControlProperties& properties)
{
    PlaceControl(properties);
    label->setText(properties.Text.toString());
    // A label is as large as its text. Its baseline sits the desktop ascent below its top, where
    // the text of a field beside it has its baseline too.
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setContentsMargins(0, std::max(0, textAscent_ - label->fontMetrics().ascent()), 0, 0);
    label->resize(label->fontMetrics().horizontalAdvance(label->text()), textHeight_);
}

void TForm::Place(TPaintBox*, const ControlProperties& properties)
{
    PlaceControl(properties);
}

void TForm::EndLoad(const std::vector<ControlProperties>& controls, int clientWidth, int clientHeight)
{
    std::vector<ControlProperties> tabStops;
    std::copy_if(controls.begin(), controls.end(), std::back_inserter(tabStops),
                 [](const ControlProperties& control) { return control.TabOrder != kNoTabStop; });
    std::stable_sort(tabStops.begin(), tabStops.end(),
                     [](const ControlProperties& a, const ControlProperties& b) { return a.TabOrder < b.TabOrder; });
    for (std::size_t i = 1; i < tabStops.size(); ++i)
        setTabOrder(tabStops[i - 1].Control, tabStops[i].Control);
    // Qt would focus the first control created; the window's first activation focuses the first
    // in the tab order.
    if (!tabStops.empty())
        tabStops.front().Control->setFocus();

    for (const ControlProperties& control : controls) {
        auto* label = dynamic_cast<TLabel*>(control.Control);
        if (!label || !control.FocusControl)
            continue;
        const auto named = std::find_if(controls.begin(), controls.end(), [&](const ControlProperties& other) {
            return qstrcmp(other.Name, control.FocusControl) == 0;
        });
        Q_ASSERT_X(named != controls.end(), "TForm::Load", "a label names a control the form does not declare");
        if (named != controls.end())
            label->setBuddy(named->Control);
    }

    resize(Scaled(clientWidth), Scaled(clientHeight));
}

void TForm::BindClick(QAbstractButton* button, std::function<void()> handler)
{
    connect(button, &QAbstractButton::clicked, this,
            [handler = std::move(handler)] { Application->Dispatch(handler); });
}
