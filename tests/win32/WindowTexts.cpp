// Prints what a window says: the texts of the visible controls inside each visible top-level
// window whose title is exactly the one given, one line each, in the windows' order (a message
// box's text, then its buttons), a line break inside a text written as \n. The installer's test
// reads the installer's questions with it: Wine's message boxes copy nothing on Ctrl+C, and X
// sees only their titles. Exit status 1 where no such window is shown.
//   WindowTexts.exe TITLE

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string ToUtf8(const std::wstring& text)
{
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                           nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(), length, nullptr,
                        nullptr);
    return utf8;
}

// Asked of the window itself: GetWindowText gives another process's controls only the text they
// were made with, not what the program has put in them since.
std::wstring TextOf(HWND window)
{
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length))
        return {};
    std::wstring text(length + 1, L'\0');
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()), SMTO_ABORTIFHUNG,
                             5000, &copied))
        return {};
    text.resize(copied);
    return text;
}

struct Search {
    std::wstring Title;
    std::vector<HWND> Found;
};

} // namespace

int wmain(int argc, wchar_t* argv[])
{
    if (argc != 2) {
        std::fputs("usage: WindowTexts.exe TITLE\n", stderr);
        return 2;
    }
    // Lines end in \n alone, as the shell that reads them ends its own.
    _setmode(_fileno(stdout), _O_BINARY);
    Search search{argv[1], {}};
    EnumWindows(
        [](HWND window, LPARAM parameter) -> BOOL {
            auto& search = *reinterpret_cast<Search*>(parameter);
            if (IsWindowVisible(window) && TextOf(window) == search.Title)
                search.Found.push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    for (HWND window : search.Found) {
        EnumChildWindows(
            window,
            [](HWND control, LPARAM) -> BOOL {
                std::wstring text = TextOf(control);
                // An icon's static control has its resource's number as its text.
                if (!IsWindowVisible(control) || text.empty() || text.front() == 0xFFFF)
                    return TRUE;
                std::wstring line;
                for (wchar_t c : text) {
                    if (c == L'\n')
                        line += L"\\n";
                    else if (c != L'\r')
                        line += c;
                }
                std::fputs((ToUtf8(line) + "\n").c_str(), stdout);
                return TRUE;
            },
            0);
    }
    return search.Found.empty() ? 1 : 0;
}
