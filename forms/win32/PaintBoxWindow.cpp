#include "Win32Forms.h"

#include "ExtCtrls.h"


namespace {

constexpr wchar_t kPaintBoxClass[] = L"MonteCarloPaintBox";

// About the refresh rate of a display: drawing that changes faster is shown once a frame.
constexpr auto kFrameInterval = std::chrono::nanoseconds(std::chrono::seconds(1)) / 60;

TPaintBox* PaintBoxOf(HWND window)
{
    return reinterpret_cast<TPaintBox*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

// Shows the canvas's pixels, which are laid out as a top-down 32-bit device-independent bitmap's.
void ShowCanvas(HDC dc, const TCanvas& canvas)
{
    if (canvas.Width() == 0 || canvas.Height() == 0)
        return;
    BITMAPINFO bitmap{};
    bitmap.bmiHeader.biSize = sizeof bitmap.bmiHeader;
    bitmap.bmiHeader.biWidth = canvas.Stride();
    bitmap.bmiHeader.biHeight = -canvas.Height(); // top-down: the first row is the top one
    bitmap.bmiHeader.biPlanes = 1;
    bitmap.bmiHeader.biBitCount = 32;
    bitmap.bmiHeader.biCompression = BI_RGB;
    SetDIBitsToDevice(dc, 0, 0, static_cast<DWORD>(canvas.Width()), static_cast<DWORD>(canvas.Height()), 0, 0, 0,
                      static_cast<UINT>(canvas.Height()), canvas.Bits(), &bitmap, DIB_RGB_COLORS);
}

// Brings what was drawn to the screen: at once where the last time is a frame ago, otherwise by
// the next frame or once the event loop runs again. Called for every change, thousands of times a
// second in a long run, so the common case is one clock reading. The synchronous repaint paints
// and does nothing else: a run holds the event loop, and input waits until it returns.
void CanvasChanged(TControl::TNative& native)
{
    const auto now = std::chrono::steady_clock::now();
    if (now - native.LastShown >= kFrameInterval) {
        native.LastShown = now;
        RedrawWindow(native.Handle, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    } else if (!native.RepaintDue) {
        native.RepaintDue = true;
        InvalidateRect(native.Handle, nullptr, FALSE);
    }
}

// A new canvas of the window's device size, where that has changed.
void FitCanvas(TPaintBox& paintBox, int width, int height)
{
    TCanvas& canvas = paintBox.Canvas;
    if (canvas.Width() == width && canvas.Height() == height)
        return;
    canvas = TCanvas(width, height);
    WatchCanvas(paintBox);
    InvalidateRect(paintBox.Native().Handle, nullptr, FALSE);
}

LRESULT CALLBACK PaintBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept
{
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    TPaintBox* paintBox = PaintBoxOf(window);
    if (!paintBox)
        return DefWindowProcW(window, message, wParam, lParam);
    return Guarded([&]() -> LRESULT {
        switch (message) {
        case WM_NCCREATE:
            paintBox->Native().Handle = window;
            break;
        case WM_ERASEBKGND:
            return 1; // the picture covers all of it
        case WM_PAINT: {
            const PaintDC dc(window);
            ShowCanvas(dc.Get(), paintBox->Canvas);
            paintBox->Native().RepaintDue = false;
            return 0;
        }
        case WM_SIZE:
            FitCanvas(*paintBox, LOWORD(lParam), HIWORD(lParam));
            return 0;
        case WM_NCDESTROY:
            paintBox->Canvas.OnChange = nullptr;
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

void WatchCanvas(TPaintBox& paintBox)
{
    TControl::TNative& native = paintBox.Native();
    if (RECT client{}; native.Handle && GetClientRect(native.Handle, &client)) {
        // The canvas has the window's size from the start, whether or not Windows has sent the
        // new window its size yet.
        TCanvas& canvas = paintBox.Canvas;
        if (canvas.Width() != client.right || canvas.Height() != client.bottom)
            canvas = TCanvas(client.right, client.bottom);
    }
    paintBox.Canvas.OnChange = [&native] { CanvasChanged(native); };
}
