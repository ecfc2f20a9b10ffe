/*
 * Runs the application object and builds forms on the native parts that the port makes. A form
 * loads in a fixed order: BeginLoad measures the font, the Create overloads place controls by that
 * measure, and EndLoad links them by name once they all exist. Clicks come back through
 * TApplication::Dispatch, which turns a std::exception into an error box. The global Application
 * is what connects a form's buttons to that handling.
 */
#include "Forms.h"

#include "Exceptions.h"
#include "Port.h"
#include "Random.h"
#include "SysUtils.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>

TApplication* Application = nullptr;

// ---- The application ---------------------------------------------------------------------------

TApplication::TApplication(int& argc, char** argv)
    : native_(port::MakeApplication(argc, argv)), title_(ApplicationTitleOf(native_->ExecutablePath()))
{
    Application = this;
}

TApplication::~TApplication()
{
    // The forms go while Application is still set and native_ still exists, so code that runs as
    // they are destroyed can use both.
    forms_.clear();
    Application = nullptr;
}

void TApplication::Initialize()
{
    native_->Initialize();
    TakeDesktopSettings();
    DefaultRandom().SetClock(&port::SeedClock);
}

void TApplication::SetApplicationId(std::u16string_view id)
{
    native_->SetApplicationId(id);
}

void TApplication::Run()
{
    if (TForm* form = MainForm())
        native_->Run(form->Native());
}

void TApplication::ProcessMessages()
{
    native_->ProcessMessages();
}

void TApplication::Dispatch(const std::function<void()>& handler)
{
    // Counts a running handler for as long as it lives, however the handler ends. With an event
    // handled inside another's error box the count goes 1, 2, 1, 0, and EventHandled is called
    // only at the 0.
    struct Handling {
        TApplication& Owner;
        explicit Handling(TApplication& owner) : Owner(owner) { ++Owner.handling_; }
        ~Handling()
        {
            if (--Owner.handling_ == 0)
                Owner.native_->EventHandled();
        }
        Handling(const Handling&) = delete;
        Handling& operator=(const Handling&) = delete;
    };
    // Declared outside the try so that it outlives the catch: the handler still counts as running
    // while its error box is shown.
    const Handling handling(*this);
    try {
        handler();
    } catch (const std::exception& error) {
        HandleException(error);
    }
}

void TApplication::HandleException(const std::exception& error)
{
    native_->ShowErrorBox(title_, ErrorBoxText(error));
}

bool HandToApplication(const std::exception& error)
{
    // False tells the caller that nobody was told of the error, so it must report it some other
    // way.
    if (!Application)
        return false;
    Application->HandleException(error);
    return true;
}

void TakeDesktopSettings()
{
    SetSystemColor(clBtnFace, port::DesktopColor(clBtnFace));
    SetSystemColor(clWindowText, port::DesktopColor(clWindowText));
    FormatSettings().DecimalSeparator = port::DecimalSeparator();
}

std::u16string ApplicationTitleOf(std::u16string_view executablePath)
{
    std::u16string_view name = port::FileName(executablePath);
    // Without a "." find gives npos and the whole name stays; a name that starts with "." becomes
    // empty, which the next test catches before name[0] is read.
    name = name.substr(0, name.find(u'.'));
    if (name.empty())
        return {};
    // The first character stays as it is, a surrogate pair whole.
    const bool pair = name.size() > 1 && name[0] >= 0xD800 && name[0] < 0xDC00 && name[1] >= 0xDC00 && name[1] < 0xE000;
    // PROJECT1.exe is cut to PROJECT1, keeps "P" and lowers the rest: Project1.
    const std::size_t first = pair ? 2 : 1;
    return std::u16string(name.substr(0, first)) + port::LowerCase(name.substr(first));
}

std::u16string ErrorBoxText(const std::exception& error)
{
    // An Exception carries its message in UTF-16 already; what() of other exceptions is taken as
    // UTF-8 and converted.
    const auto* exception = dynamic_cast<const Exception*>(&error);
    std::u16string message = exception ? exception->Message() : Utf8ToUtf16(error.what());
    if (!message.empty() && message.back() > u'.')
        message += u'.';
    return message;
}

// ---- Forms -------------------------------------------------------------------------------------

TForm::TForm() : native_(port::MakeForm()) {}

// Defaulted here because unique_ptr needs the complete TNative to delete it, and Forms.h only
// declares that type.
TForm::~TForm() = default;

void TForm::Show()
{
    native_->Show();
}

int TForm::Scaled(int designPixels) const
{
    // Before BeginLoad both heights are 0, so lengths come back unscaled; the second test keeps
    // the division below from a zero divisor.
    if (textHeight_ == designTextHeight_ || designTextHeight_ <= 0)
        return designPixels;
    // Rounded to the nearest, halves away from zero; lengths and places are never negative.
    const std::int64_t product = std::int64_t{designPixels} * textHeight_;
    // Adding half the divisor before dividing rounds in whole numbers: 5 pixels at heights 3 to 2
    // are 7.5, computed as (30 + 2) / 4 = 8.
    return static_cast<int>((2 * product + designTextHeight_) / (2 * std::int64_t{designTextHeight_}));
}

void TForm::BeginLoad(std::u16string_view caption, TColor color, const TFontDeclaration& font, int designTextHeight)
{
    native_->SetCaption(caption);
    native_->SetColor(color);
    // SetFont returns the text height that Scaled multiplies by, so this must come before any
    // control is placed.
    textHeight_ = native_->SetFont(font);
    designTextHeight_ = designTextHeight;
}

TControlPlace TForm::PlaceOf(const TControlProperties& properties) const
{
    const TRect& bounds = properties.Bounds;
    const int left = Scaled(bounds.Left);
    const int top = Scaled(bounds.Top);
    // The width is scaled by itself, not as the difference of scaled edges, so equal widths stay
    // equal wherever they stand. At heights 16 to 13, left 10 and width 75 give 12 and 92, so
    // right is 104; scaling the edge 85 would give 105.
    return {properties.Name,
            {left, top, left + Scaled(bounds.Right - bounds.Left), top + Scaled(bounds.Bottom - bounds.Top)},
            properties.Text};
}

template <class Control>
Control* TForm::Adopt(std::unique_ptr<Control> control, std::unique_ptr<TControl::TNative> native)
{
    control->native_ = std::move(native);
    // The control itself stays put when the unique_ptr moves or controls_ grows, so this pointer
    // holds for as long as the form keeps the control.
    Control* const adopted = control.get();
    controls_.push_back(std::move(control));
    return adopted;
}

void TForm::Create(TButton*& button, const TControlProperties& properties, std::function<void()> onClick)
{
    // Stays empty for a button without a handler, so the native button gets an empty function.
    // Otherwise Application is read at the click, not when the button is created.
    std::function<void()> dispatched;
    if (onClick)
        dispatched = [onClick = std::move(onClick)] { Application->Dispatch(onClick); };
    auto native = native_->CreateButton(PlaceOf(properties),
                                        std::move(dispatched));
    button = Adopt(std::make_unique<TButton>(properties.Name), std::move(native));
}

void TForm::Create(TEdit*& edit, const TControlProperties& properties)
{
    auto native = native_->CreateEdit(PlaceOf(properties));
    edit = Adopt(std::make_unique<TEdit>(properties.Name), std::move(native));
}

void TForm::Create(TLabel*& label, const TControlProperties& properties)
{
    auto native = native_->CreateLabel(PlaceOf(properties));
    label = Adopt(std::make_unique<TLabel>(properties.Name), std::move(native));
}

void TForm::Create(TPaintBox*& paintBox, const TControlProperties& properties)
{
    // The native part shows the paint box's canvas, so the paint box comes first, its canvas of the
    // size declared.
    const TRect& bounds = properties.Bounds;
    // The canvas takes the unscaled size, while PlaceOf gives the native part the scaled place.
    auto control = std::make_unique<TPaintBox>(properties.Name, bounds.Right - bounds.Left, bounds.Bottom - bounds.Top);
    auto native = native_->CreatePaintBox(PlaceOf(properties), *control);
    paintBox = Adopt(std::move(control), std::move(native));
}

TControl& TForm::ControlNamed(const char* name) const
{
    // Names are compared exactly, and the first control created wins if two share a name.
    const auto found = std::find_if(controls_.begin(), controls_.end(),
                                    [&](const std::unique_ptr<TControl>& control) { return control->Name() == name; });
    if (found == controls_.end())
        throw std::invalid_argument(std::string("a label names a control the form does not declare: ") + name);
    return **found;
}

void TForm::EndLoad(const std::vector<TControlProperties>& controls, int clientWidth, int clientHeight)
{
    // A separate pass after creation, so a label may name a control declared after it. A name that
    // matches none throws out of Load.
    for (const TControlProperties& control : controls) {
        if (control.FocusControl)
            native_->SetLabelFor(ControlNamed(control.Name).Native(), ControlNamed(control.FocusControl).Native());
    }

    std::vector<TControlProperties> tabStops;
    std::copy_if(controls.begin(), controls.end(), std::back_inserter(tabStops),
                 [](const TControlProperties& control) { return control.TabOrder != kNoTabStop; });
    // Stable, so controls with the same TabOrder keep their declared order: A 1, B 0, C 1 become
    // B, A, C.
    std::stable_sort(tabStops.begin(), tabStops.end(),
                     [](const TControlProperties& a, const TControlProperties& b) { return a.TabOrder < b.TabOrder; });
    std::vector<TControl::TNative*> order;
    for (const TControlProperties& stop : tabStops)
        order.push_back(&ControlNamed(stop.Name).Native());
    native_->SetTabOrder(order);

    native_->SetClientSize(Scaled(clientWidth), Scaled(clientHeight));
}
