#include "Win32Forms.h"

#include "ExtCtrls.h"

namespace {

constexpr wchar_t kPaintBoxClass[] = L"MonteCarloPaintBox";

// Shows the canvas's pixels, which are laid out as a top-down 32-bit device-independent bitmap's,
// scaled to the window's client area: each canvas pixel a block of device pixels, the colour of the
// canvas pixel under each (COLORONCOLOR: no blending).
void ShowCanvas(HWND window, HDC dc, const TCanvas& canvas)
{
    RECT client{};
    GetClientRect(window, &client);
    if (canvas.Width() == 0 || canvas.Height() == 0 || client.right == 0 || client.bottom == 0)
        return;
    BITMAPINFO bitmap{};
    bitmap.bmiHeader.biSize = sizeof bitmap.bmiHeader;
    bitmap.bmiHeader.biWidth = canvas.Stride();
    bitmap.bmiHeader.biHeight = -canvas.Height(); // top-down: the first row is the top one
    bitmap.bmiHeader.biPlanes = 1;
    bitmap.bmiHeader.biBitCount = 32;
    bitmap.bmiHeader.biCompression = BI_RGB;
    SetStretchBltMode(dc, COLORONCOLOR);
    StretchDIBits(dc, 0, 0, client.right, client.bottom, 0, 0, canvas.Width(), canvas.Height(), canvas.Bits(), &bitmap,
                  DIB_RGB_COLORS, SRCCOPY);
}

LRESULT CALLBACK PaintBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept
{
    TPaintBox* paintBox = OwnerOf<TPaintBox>(window, message, lParam);
    if (!paintBox)
        return DefWindowProcW(window, message, wParam, lParam);
    return Guarded([&]() -> LRESULT {
        switch (message) {
        case WM_ERASEBKGND:
            return 1; // the picture covers all of it
        case WM_PAINT: {
            const PaintDC dc(window);
            ShowCanvas(window, dc.Get(), paintBox->Canvas);
            paintBox->Painted();
            return 0;
        }
        case WM_NCDESTROY:
            SetWindowLongPtrW(window, GWLP_USERDATA, 0);
            break;
        default:
            break;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    });
}

} // namespace

const wchar_t* PaintBoxClass()
{
    static const ATOM atom = RegisterWindowClass(kPaintBoxClass, PaintBoxProc);
    (void)atom;
    return kPaintBoxClass;
}

// The synchronous repaint paints: a run holds the event loop. Windows takes a window whose thread
// has not looked at its messages for five seconds for hung (it ghosts the window and offers to
// end the program), and a window manager under Wine pings the window: looking at the queue
// without taking anything out of it answers both, and handles the messages sent to the thread,
// while the input and the messages posted wait in the queue for the handler's end.
void Win32PaintBox::ShowNow()
{
    RedrawWindow(Handle, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    MSG message{};
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
}

void Win32PaintBox::ShowLater()
{
    InvalidateRect(Handle, nullptr, FALSE);
}
