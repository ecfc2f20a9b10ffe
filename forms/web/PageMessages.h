#pragma once

// The messages the program sends the page it runs for, from its worker: each a JSON object with
// a "type", which the page (page/page.js) builds and changes its elements by. Texts go as JSON
// strings, never as markup.

#include "Graphics.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TPageMessage {
public:
    explicit TPageMessage(std::string_view type);

    TPageMessage& Add(std::string_view key, std::u16string_view text);
    TPageMessage& Add(std::string_view key, std::string_view text);
    TPageMessage& Add(std::string_view key, const char* text) { return Add(key, std::string_view(text)); }
    TPageMessage& Add(std::string_view key, std::int64_t number);
    TPageMessage& Add(std::string_view key, int number) { return Add(key, std::int64_t{number}); }
    TPageMessage& Add(std::string_view key, const std::vector<std::string>& texts);

    // Posts the message to the page.
    void Post();

private:
    void Key(std::string_view key);

    std::string json_;
};

// Posts a frame of the paint box's canvas: its pixels as RGBA bytes, handed over, not copied.
void PostFrame(int form, const std::string& control, const TCanvas& canvas);

// What the page told the program of the desktop it runs on, before the program started and
// whenever it changed.
struct TPageDesktop {
    char16_t DecimalSeparator;
    TPixel ButtonFace;
    TPixel WindowText;
    // The font's vertical metrics, from its OS/2 table: its units per em and its Windows ascent
    // and descent in those units.
    int UnitsPerEm;
    int WinAscent;
    int WinDescent;
};
TPageDesktop PageDesktop();

// The page's clock: milliseconds since the Unix epoch, to a fraction of a millisecond.
double PageClock();
