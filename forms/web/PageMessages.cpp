#include "PageMessages.h"

#include "SysUtils.h"

#include <emscripten.h>

#include <cstdio>

namespace {

// JSON's escapes for a string written as UTF-8: the quote, the backslash and the control
// characters; everything else as it is.
void AppendJsonString(std::string& json, std::string_view utf8)
{
    json += '"';
    for (const char c : utf8) {
        switch (c) {
        case '"':
            json += "\\\"";
            break;
        case '\\':
            json += "\\\\";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
                json += escape;
            } else {
                json += c;
            }
        }
    }
    json += '"';
}

// clang-format off
EM_JS(void, PostJsonToPage, (const char* json), {
    postMessage(JSON.parse(UTF8ToString(json)));
});

EM_JS(void, PostPixelsToPage, (int form, const char* control, const void* pixels, int width, int height), {
    // A copy out of the module's memory, which cannot itself be handed to another thread; the
    // copy is then handed over whole.
    const bytes = HEAPU8.slice(pixels, pixels + width * height * 4);
    postMessage({type: "frame", form: form, control: UTF8ToString(control), width: width, height: height,
                 pixels: bytes.buffer}, [bytes.buffer]);
});

EM_JS(double, DesktopNumber, (const char* name), {
    return Module["desktop"][UTF8ToString(name)];
});

EM_JS(double, PageClockReading, (), {
    return performance.timeOrigin + performance.now();
});
// clang-format on

} // namespace

TPageMessage::TPageMessage(std::string_view type) : json_("{\"type\":")
{
    AppendJsonString(json_, type);
}

void TPageMessage::Key(std::string_view key)
{
    json_ += ',';
    AppendJsonString(json_, key);
    json_ += ':';
}

TPageMessage& TPageMessage::Add(std::string_view key, std::u16string_view text)
{
    Key(key);
    AppendJsonString(json_, Utf16ToUtf8(text));
    return *this;
}

TPageMessage& TPageMessage::Add(std::string_view key, std::string_view text)
{
    Key(key);
    AppendJsonString(json_, text);
    return *this;
}

TPageMessage& TPageMessage::Add(std::string_view key, std::int64_t number)
{
    Key(key);
    json_ += std::to_string(number);
    return *this;
}

TPageMessage& TPageMessage::Add(std::string_view key, const std::vector<std::string>& texts)
{
    Key(key);
    json_ += '[';
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i > 0)
            json_ += ',';
        AppendJsonString(json_, texts[i]);
    }
    json_ += ']';
    return *this;
}

void TPageMessage::Post()
{
    PostJsonToPage((json_ + '}').c_str());
}

void PostFrame(int form, const std::string& control, const TCanvas& canvas)
{
    // A canvas pixel is the word 0xFFRRGGBB; the page's images are bytes R, G, B, A, which on the
    // little-endian WebAssembly machine is the word 0xAABBGGRR.
    static std::vector<std::uint32_t> rgba;
    rgba.resize(static_cast<std::size_t>(canvas.Width()) * static_cast<std::size_t>(canvas.Height()));
    std::size_t i = 0;
    for (int y = 0; y < canvas.Height(); ++y) {
        const TPixel* row = canvas.Bits() + static_cast<std::ptrdiff_t>(y) * canvas.Stride();
        for (int x = 0; x < canvas.Width(); ++x) {
            const TPixel pixel = row[x];
            rgba[i++] = 0xFF000000u | (pixel & 0x0000FF00u) | (pixel & 0xFFu) << 16 | (pixel >> 16 & 0xFFu);
        }
    }
    PostPixelsToPage(form, control.c_str(), rgba.data(), canvas.Width(), canvas.Height());
}

TPageDesktop PageDesktop()
{
    const auto number = [](const char* name) { return static_cast<int>(DesktopNumber(name)); };
    return {static_cast<char16_t>(number("decimalSeparator")),
            static_cast<TPixel>(0xFF000000u | static_cast<std::uint32_t>(number("buttonFace"))),
            static_cast<TPixel>(0xFF000000u | static_cast<std::uint32_t>(number("windowText"))),
            number("unitsPerEm"),
            number("winAscent"),
            number("winDescent")};
}

double PageClock()
{
    return PageClockReading();
}
