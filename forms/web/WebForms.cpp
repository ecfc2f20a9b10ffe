#include "WebForms.h"

#include "PageMessages.h"
#include "SysUtils.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <cwctype>
#include <map>

namespace {

// The forms the page shows, by their ids there.
std::map<int, WebForm*>& Forms()
{
    static std::map<int, WebForm*> forms;
    return forms;
}

// The paint boxes whose canvas is to go to the page once the event being handled is over.
std::vector<WebPaintBox*>& DuePaintBoxes()
{
    static std::vector<WebPaintBox*> due;
    return due;
}

std::string ColorText(TColor color)
{
    char text[8];
    std::snprintf(text, sizeof text, "#%06x", static_cast<unsigned>(ColorToPixel(color) & 0xFFFFFFu));
    return text;
}

std::string NameOf(const TControl::TNative& control)
{
    return dynamic_cast<const WebElement&>(control).Name;
}

// A page event, handled as the desktop's event loop handles a message: the handler runs to its
// end, an exception that leaves it goes to the application's error box, and the picture the
// handler changed goes to the page once it is over.
template <class Handler>
void HandlePageEvent(Handler&& handler)
{
    try {
        handler();
    } catch (const std::exception& error) {
        HandToApplication(error);
    }
    WebPaintBox::ShowWhatIsDue();
}

} // namespace

// ---- The application ---------------------------------------------------------------------------

WebApplication::WebApplication(std::u16string executablePath) : executablePath_(std::move(executablePath)) {}

void WebApplication::Run(TForm::TNative& mainForm)
{
    mainForm.Show();
    // The worker's own event loop handles the page's events from now on; the program, its
    // application object and its forms stay as they are, as if main() went on waiting here.
    emscripten_exit_with_live_runtime();
}

void WebApplication::ProcessMessages()
{
    // The page's events wait in the worker's queue until the handler that holds it returns: there
    // is nothing to handle from inside it.
}

void WebApplication::ShowErrorBox(std::u16string_view title, std::u16string_view message)
{
    // The page's dialog keeps the rest of the page from taking input until it is dismissed, and
    // gives the focus back where it was: the program cannot wait for that inside a handler.
    TPageMessage("errorBox").Add("title", title).Add("message", message).Post();
}

namespace port {

std::unique_ptr<TApplication::TNative> MakeApplication(int& argc, char** argv)
{
    return std::make_unique<WebApplication>(Utf8ToUtf16(argc > 0 ? argv[0] : ""));
}

std::unique_ptr<TForm::TNative> MakeForm()
{
    return std::make_unique<WebForm>();
}

std::u16string_view FileName(std::u16string_view path)
{
    const auto slash = path.find_last_of(u'/');
    return slash == std::u16string_view::npos ? path : path.substr(slash + 1);
}

// The C library's case mapping, Unicode's simple one, the same whatever the page's language.
std::u16string LowerCase(std::u16string_view text)
{
    std::u16string lower;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        c = static_cast<char32_t>(std::towlower(static_cast<std::wint_t>(c)));
        if (c >= 0x10000) {
            lower += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            lower += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            lower += static_cast<char16_t>(c);
        }
    }
    return lower;
}

TPixel DesktopColor(TColor color)
{
    const TPageDesktop desktop = PageDesktop();
    return color == clWindowText ? desktop.WindowText : desktop.ButtonFace;
}

char16_t DecimalSeparator()
{
    return PageDesktop().DecimalSeparator;
}

// The page's clock in nanoseconds since the epoch: a fresh reading at every click, and, with its
// time origin, one unlike any other page's.
std::uint64_t SeedClock()
{
    return static_cast<std::uint64_t>(PageClock() * 1e6);
}

} // namespace port

// ---- Forms -------------------------------------------------------------------------------------

WebForm::WebForm()
{
    static int lastId = 0;
    id_ = ++lastId;
    Forms()[id_] = this;
}

WebForm::~WebForm()
{
    Forms().erase(id_);
    TPageMessage("close").Add("form", id_).Post();
}

WebForm* WebForm::WithId(int id)
{
    const auto found = Forms().find(id);
    return found == Forms().end() ? nullptr : found->second;
}

void WebForm::SetCaption(std::u16string_view caption)
{
    TPageMessage("form").Add("form", id_).Add("caption", caption).Post();
}

void WebForm::SetColor(TColor color)
{
    TPageMessage("color").Add("form", id_).Add("color", ColorText(color)).Post();
}

int WebForm::SetFont(const TFontDeclaration& font)
{
    // The point size at the page's 96 CSS pixels per inch: 8 points are 11 pixels.
    const int pixels = static_cast<int>(std::lround(font.Size * 96.0 / 72.0));
    TPageMessage("font").Add("form", id_).Add("family", font.Name).Add("pixels", pixels).Post();
    // The text height as the desktop the layouts are designed on measures it: the font's Windows
    // ascent and descent at its pixel size, each rounded.
    const TPageDesktop desktop = PageDesktop();
    const double pixelsPerUnit = static_cast<double>(pixels) / desktop.UnitsPerEm;
    textHeight_ = static_cast<int>(std::lround(desktop.WinAscent * pixelsPerUnit) +
                                   std::lround(desktop.WinDescent * pixelsPerUnit));
    return textHeight_;
}

void WebForm::Declare(const char* kind, const TControlPlace& place)
{
    const TRect& bounds = place.Bounds;
    TPageMessage("control")
        .Add("form", id_)
        .Add("kind", kind)
        .Add("name", place.Name)
        .Add("left", bounds.Left)
        .Add("top", bounds.Top)
        .Add("width", bounds.Right - bounds.Left)
        .Add("height", bounds.Bottom - bounds.Top)
        .Add("textHeight", textHeight_)
        .Add("text", place.Text)
        .Post();
}

std::unique_ptr<TControl::TNative> WebForm::CreateButton(const TControlPlace& place, std::function<void()> onClick)
{
    Declare("button", place);
    if (onClick)
        clicks_.emplace_back(place.Name, std::move(onClick));
    return std::make_unique<WebControl>(id_, place.Name);
}

std::unique_ptr<TEdit::TNative> WebForm::CreateEdit(const TControlPlace& place)
{
    // As high as the font's character height plus eight borders: 21 pixels at a text height of 13.
    TControlPlace field = place;
    field.Bounds.Bottom = field.Bounds.Top + textHeight_ + 8;
    Declare("edit", field);
    auto edit = std::make_unique<WebEdit>(id_, place.Name, std::u16string(place.Text));
    edits_.emplace_back(place.Name, edit.get());
    return edit;
}

std::unique_ptr<TControl::TNative> WebForm::CreateLabel(const TControlPlace& place)
{
    Declare("label", place);
    return std::make_unique<WebControl>(id_, place.Name);
}

std::unique_ptr<TPaintBox::TNative> WebForm::CreatePaintBox(const TControlPlace& place, TPaintBox& paintBox)
{
    // The page scales the canvas to the drawing area's CSS box, and with the page, pixel by pixel.
    Declare("paintBox", place);
    auto native = std::make_unique<WebPaintBox>(id_, place.Name, paintBox);
    paintBoxes_.push_back(native.get());
    return native;
}

void WebForm::SetLabelFor(TControl::TNative& label, TControl::TNative& control)
{
    TPageMessage("labelFor").Add("form", id_).Add("label", NameOf(label)).Add("control", NameOf(control)).Post();
}

void WebForm::SetTabOrder(std::span<TControl::TNative* const> tabStops)
{
    std::vector<std::string> names;
    for (const TControl::TNative* stop : tabStops)
        names.push_back(NameOf(*stop));
    TPageMessage("tabOrder").Add("form", id_).Add("controls", names).Post();
}

void WebForm::SetClientSize(int width, int height)
{
    TPageMessage("clientSize").Add("form", id_).Add("width", width).Add("height", height).Post();
}

void WebForm::Show()
{
    // The drawing areas show their canvases from the start, as a window's paint shows them.
    for (TPaintBox::TNative* paintBox : paintBoxes_)
        paintBox->ShowNow();
    TPageMessage("show").Add("form", id_).Post();
}

void WebForm::Clicked(const std::string& control)
{
    for (const auto& [button, handler] : clicks_)
        if (button == control)
            handler();
}

void WebForm::TextChanged(const std::string& control, std::u16string text)
{
    for (const auto& [name, edit] : edits_)
        if (name == control)
            static_cast<WebEdit*>(edit)->Shown = std::move(text);
}

// ---- Controls ----------------------------------------------------------------------------------

void WebEdit::SetText(std::u16string_view text)
{
    Shown = text;
    TPageMessage("text").Add("form", Form).Add("control", Name).Add("text", text).Post();
}

WebPaintBox::WebPaintBox(int form, std::string name, TPaintBox& paintBox)
    : WebElement{form, std::move(name)}, paintBox_(paintBox)
{
}

WebPaintBox::~WebPaintBox()
{
    std::erase(DuePaintBoxes(), this);
}

void WebPaintBox::ShowNow()
{
    PostFrame(Form, Name, paintBox_.Canvas);
    paintBox_.Painted();
}

void WebPaintBox::ShowLater()
{
    if (std::find(DuePaintBoxes().begin(), DuePaintBoxes().end(), this) == DuePaintBoxes().end())
        DuePaintBoxes().push_back(this);
}

void WebPaintBox::ShowWhatIsDue()
{
    std::vector<WebPaintBox*> due;
    due.swap(DuePaintBoxes());
    for (WebPaintBox* paintBox : due)
        paintBox->ShowNow();
}

// ---- The page's events, as the worker's script hands them over -----------------------------------

extern "C" {

EMSCRIPTEN_KEEPALIVE void WebClicked(int form, const char* control)
{
    HandlePageEvent([&] {
        if (WebForm* target = WebForm::WithId(form))
            target->Clicked(control);
    });
}

EMSCRIPTEN_KEEPALIVE void WebTextChanged(int form, const char* control, const char* text)
{
    HandlePageEvent([&] {
        if (WebForm* target = WebForm::WithId(form))
            target->TextChanged(control, Utf8ToUtf16(text));
    });
}

EMSCRIPTEN_KEEPALIVE void WebDesktopChanged()
{
    HandlePageEvent([] { TakeDesktopSettings(); });
}

} // extern "C"
