#include "ErrorBox.h"

#include "Handles.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr wchar_t kEllipsis = L'\u2026';

// What Ctrl+C copies from the box on show: title, the whole message and the button between rules,
// as Windows' message boxes copy themselves.
std::wstring CopiedText(std::wstring_view title, std::wstring_view message)
{
    const std::wstring rule = L"---------------------------\r\n";
    return rule + std::wstring(title) + L"\r\n" + rule + std::wstring(message) + L"\r\n" + rule + L"OK   \r\n" + rule;
}

// The box on show, for the keyboard hook, which Windows calls with nothing of the caller's.
thread_local const std::wstring* copiedText = nullptr;

void PutOnTheClipboard(HWND owner, const std::wstring& text)
{
    if (!OpenClipboard(owner))
        return;
    EmptyClipboard();
    if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t))) {
        auto* copy = static_cast<wchar_t*>(GlobalLock(memory));
        std::copy(text.begin(), text.end(), copy);
        copy[text.size()] = L'\0';
        GlobalUnlock(memory);
        if (!SetClipboardData(CF_UNICODETEXT, memory))
            GlobalFree(memory); // the clipboard owns it only once it has taken it
    }
    CloseClipboard();
}

// Ctrl+C in the box, as its own modal loop handles the keys: the whole message goes to the
// clipboard, where the box itself would copy only what it shows (and Wine's nothing at all).
LRESULT CALLBACK CopyKeys(int code, WPARAM wParam, LPARAM lParam)
{
    auto* message = reinterpret_cast<MSG*>(lParam);
    if (code == MSGF_DIALOGBOX && copiedText && message->message == WM_KEYDOWN && message->wParam == 'C' &&
        (GetKeyState(VK_CONTROL) & 0x8000) != 0) {
        PutOnTheClipboard(GetAncestor(message->hwnd, GA_ROOT), *copiedText);
        return 1;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

struct HookDeleter {
    void operator()(HHOOK hook) const noexcept { UnhookWindowsHookEx(hook); }
};
using UniqueHook = std::unique_ptr<std::remove_pointer_t<HHOOK>, HookDeleter>;

// The first and last count characters, one fewer where the cut would split a surrogate pair.
std::wstring_view Head(std::wstring_view text, std::size_t count)
{
    if (count >= text.size())
        return text;
    if (count > 0 && IS_HIGH_SURROGATE(text[count - 1]))
        --count;
    return text.substr(0, count);
}

std::wstring_view Tail(std::wstring_view text, std::size_t count)
{
    if (count >= text.size())
        return text;
    if (count > 0 && IS_LOW_SURROGATE(text[text.size() - count]))
        --count;
    return text.substr(text.size() - count);
}

// Where the message box's text goes: the message font, and the room the screen leaves it. The box
// wraps its text at a width of its own, which Windows and Wine choose differently; Wine's is its
// template's, 176 dialog units, and Windows' is wider. Lines of 160 dialog units, a little short of
// that, are left as they are by either. The box is kept to three quarters of the work area's
// height, with its title and its button.
class MessageLayout {
public:
    explicit MessageLayout(HWND owner) : dc_(nullptr)
    {
        NONCLIENTMETRICSW metrics{};
        metrics.cbSize = sizeof metrics;
        SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
        font_.reset(CreateFontIndirectW(&metrics.lfMessageFont));
        MONITORINFO monitor{};
        monitor.cbSize = sizeof monitor;
        GetMonitorInfoW(MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST), &monitor);
        const RECT& work = monitor.rcWork;
        const SelectedObject selected(dc_.Get(), font_.get());
        TEXTMETRICW text{};
        GetTextMetricsW(dc_.Get(), &text);
        lineHeight_ = std::max<int>(1, text.tmHeight);
        // A dialog unit across is a quarter of the font's average letter, as dialogs reckon it.
        constexpr std::wstring_view letters = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
        const int averageLetter = (Width(letters) / 26 + 1) / 2;
        const int iconAndMargins = 4 * GetSystemMetrics(SM_CXICON);
        width_ = std::clamp(MulDiv(160, averageLetter, 4), 50, std::max<int>(50, (work.right - work.left) - iconAndMargins));
        const int titleAndButton = 3 * GetSystemMetrics(SM_CYCAPTION) + 4 * GetSystemMetrics(SM_CYICON);
        height_ = std::max(lineHeight_, static_cast<int>((work.bottom - work.top) * 3 / 4) - titleAndButton);
    }

    // Whether the box can show the text as it is: wrapped at its spaces, it has no word wider than
    // a line and fits the height.
    bool FitsAsItIs(std::wstring_view text) const
    {
        const SelectedObject selected(dc_.Get(), font_.get());
        RECT bounds{0, 0, width_, 0};
        DrawTextW(dc_.Get(), text.data(), static_cast<int>(text.size()), &bounds,
                  DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
        return bounds.right <= width_ && bounds.bottom <= height_;
    }

    // The text in lines no wider than the room: broken at its spaces, and inside a word only where
    // the word alone is wider than a line.
    std::vector<std::wstring> Lines(std::wstring_view text) const
    {
        const SelectedObject selected(dc_.Get(), font_.get());
        std::vector<std::wstring> lines;
        for (std::wstring_view paragraph : Split(text, L'\n')) {
            std::wstring line;
            bool first = true;
            for (std::wstring_view word : Split(paragraph, L' ')) {
                std::wstring longer = first ? std::wstring(word) : line + L' ' + std::wstring(word);
                const bool lineHasWords = !first;
                first = false;
                if (Width(longer) <= width_) {
                    line = std::move(longer);
                    continue;
                }
                if (lineHasWords)
                    lines.push_back(std::move(line)); // the space between goes with the break
                for (std::size_t kept; word.size() > (kept = FittingPrefix(word));) {
                    lines.emplace_back(word.substr(0, kept));
                    word.remove_prefix(kept);
                }
                line = word;
            }
            lines.push_back(std::move(line));
        }
        return lines;
    }

    bool Fits(const std::vector<std::wstring>& lines) const
    {
        return static_cast<long long>(lines.size()) * lineHeight_ <= height_;
    }

    // The most characters the room holds: its lines filled with the font's narrowest character.
    std::size_t MostCharacters() const
    {
        const SelectedObject selected(dc_.Get(), font_.get());
        SIZE narrowest{};
        GetTextExtentPoint32W(dc_.Get(), L"i", 1, &narrowest);
        const int lines = height_ / lineHeight_;
        return static_cast<std::size_t>(lines) * static_cast<std::size_t>(width_ / std::max<int>(1, narrowest.cx) + 1);
    }

private:
    static std::vector<std::wstring_view> Split(std::wstring_view text, wchar_t separator)
    {
        std::vector<std::wstring_view> parts;
        for (std::size_t start = 0;;) {
            const std::size_t end = text.find(separator, start);
            parts.push_back(text.substr(start, end == std::wstring_view::npos ? end : end - start));
            if (end == std::wstring_view::npos)
                return parts;
            start = end + 1;
        }
    }

    int Width(std::wstring_view text) const
    {
        SIZE extent{};
        GetTextExtentPoint32W(dc_.Get(), text.data(), static_cast<int>(text.size()), &extent);
        return extent.cx;
    }

    // How many of the word's first characters fit a line: at least one, and never half a
    // surrogate pair.
    std::size_t FittingPrefix(std::wstring_view word) const
    {
        int fit = 0;
        SIZE extent{};
        GetTextExtentExPointW(dc_.Get(), word.data(), static_cast<int>(word.size()), width_, &fit, nullptr, &extent);
        std::size_t kept = std::clamp<std::size_t>(static_cast<std::size_t>(fit), 1, word.size());
        if (kept < word.size() && IS_LOW_SURROGATE(word[kept]) && kept > 1)
            --kept;
        return kept;
    }

    WindowDC dc_;
    UniqueFont font_;
    int width_ = 0;
    int height_ = 0;
    int lineHeight_ = 1;
};

std::wstring Joined(const std::vector<std::wstring>& lines)
{
    std::wstring text;
    for (const std::wstring& line : lines) {
        if (!text.empty())
            text += L'\n';
        text += line;
    }
    return text;
}

// The message as the box shows it: as it is where it fits, else laid out in lines of the room's
// width, else its start and its end around "…", as much of them as fits.
std::wstring TextThatFits(std::wstring_view message, HWND owner)
{
    const MessageLayout layout(owner);
    // No more characters fit than the room holds of the font's narrowest: a longer message is
    // shortened without being measured whole (a pasted megabyte would take seconds).
    const std::size_t most = layout.MostCharacters();
    if (message.size() <= most) {
        if (layout.FitsAsItIs(message))
            return std::wstring(message);
        if (auto lines = layout.Lines(message); layout.Fits(lines))
            return Joined(lines);
    }
    // As many characters of its start and of its end as fit around "…", by halving.
    const auto shortened = [&](std::size_t kept) {
        std::wstring text(Head(message, kept));
        text += kEllipsis;
        text += Tail(message, kept);
        return layout.Lines(text);
    };
    std::size_t low = 1;
    std::size_t high = std::min(message.size() / 2, most);
    while (low < high) {
        const std::size_t kept = (low + high + 1) / 2;
        if (layout.Fits(shortened(kept)))
            low = kept;
        else
            high = kept - 1;
    }
    return Joined(shortened(low));
}

} // namespace

void ShowErrorBox(HWND owner, std::wstring_view title, std::wstring_view message)
{
    const std::wstring copied = CopiedText(title, message);
    const std::wstring shown = TextThatFits(message, owner);
    const std::wstring caption(title);
    copiedText = &copied;
    {
        const UniqueHook hook(SetWindowsHookExW(WH_MSGFILTER, CopyKeys, nullptr, GetCurrentThreadId()));
        MessageBoxW(owner, shown.c_str(), caption.c_str(), MB_OK | MB_ICONERROR | MB_APPLMODAL);
    }
    copiedText = nullptr;
}
