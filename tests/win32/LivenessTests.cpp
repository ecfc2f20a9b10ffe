// A long run, slowed on purpose: the window answers the system's checks that it is alive while
// the run holds its event loop, as Windows asks them of a window (a message sent from another
// thread, which a window that hangs never answers, and its hung-window test), and the user's input
// made meanwhile waits for the run's end; a request to close the window waits likewise.

#include "SlowRunForm.h"
#include "Win32Testing.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace {

class SlowRun : public testing::Test {
protected:
    void SetUp() override
    {
        form_.Show();
        SetForegroundWindow(Window());
        ASSERT_TRUE(PumpUntil([&] { return GetFocus() == Handle(form_.Button1); }, 10s));
    }
    void TearDown() override { PumpFor(20ms); }

    HWND Window() const { return Handle(&form_); }

    TSlowRunForm form_;
};

TEST_F(SlowRun, TheWindowAnswersTheSystemDuringTheRunAndTakesInputAfterIt)
{
    RECT field{};
    GetWindowRect(Handle(form_.Edit1), &field);
    std::vector<bool> answers;
    bool hung = false;
    bool runningThroughout = true;
    std::thread system([&] {
        while (!form_.Running)
            std::this_thread::sleep_for(1ms);
        // A click into the side's field and a key, as the user's.
        SetCursorPos((field.left + field.right) / 2, (field.top + field.bottom) / 2);
        INPUT inputs[4]{};
        inputs[0].type = inputs[1].type = INPUT_MOUSE;
        inputs[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
        inputs[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
        inputs[2] = KeyInput('7', false);
        inputs[3] = KeyInput('7', true);
        SendInput(4, inputs, sizeof(INPUT));
        for (int check = 0; check < 3; ++check) {
            DWORD_PTR result = 0;
            answers.push_back(SendMessageTimeoutW(Window(), WM_NULL, 0, 0, SMTO_ABORTIFHUNG | SMTO_BLOCK, 2000, &result) != 0);
            hung = hung || IsHungAppWindow(Window());
            std::this_thread::sleep_for(100ms);
        }
        runningThroughout = form_.Running;
    });
    SendMessageW(Handle(form_.Button1), BM_CLICK, 0, 0); // returns once the run is over
    system.join();

    ASSERT_EQ(answers.size(), 3u);
    for (const bool answered : answers)
        EXPECT_TRUE(answered) << "a message sent to the window went unanswered while the run went on";
    EXPECT_FALSE(hung);
    EXPECT_TRUE(runningThroughout) << "the run ended before the checks: it is not long enough to tell";
    // The input waited for the run: the run ended with the side as it was, and the field has the
    // key once the event loop runs again.
    EXPECT_EQ(form_.SideAtTheEnd, u"5");
    EXPECT_FALSE(form_.Edit2->Text().empty());
    EXPECT_TRUE(PumpUntil([&] { return form_.Edit1->Text().find(u'7') != std::u16string::npos; }));
}

// A request to close the window that comes while the run holds the event loop (sent by another
// program, which the window handles as it answers the system) closes it only once the run is over.
TEST_F(SlowRun, ACloseAskedForDuringTheRunWaitsForItsEnd)
{
    bool openAfterTheClose = false;
    form_.AtTheEnd = [&] {
        SendMessageW(Window(), WM_CLOSE, 0, 0);
        openAfterTheClose = IsWindowVisible(Window()) != FALSE;
    };
    const HWND window = Window();

    SendMessageW(Handle(form_.Button1), BM_CLICK, 0, 0); // returns once the run is over

    EXPECT_TRUE(openAfterTheClose);
    EXPECT_TRUE(PumpUntil([&] { return IsWindow(window) == FALSE; }));
}

} // namespace
