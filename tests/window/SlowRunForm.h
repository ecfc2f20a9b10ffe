#pragma once

// A window whose button starts a run slowed on purpose, for what a long run must not stop the
// window from doing on any machine, however fast: answering the windowing system's checks that
// the program is alive, while the user's input waits for the run's end.

#include "ExtCtrls.h"
#include "Forms.h"
#include "StdCtrls.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <string>

class TSlowRunForm : public TForm {
public:
    // Every chunk of the run's points waits this long for its draws, and the run goes on the
    // window's thread alone, as it does on a machine of one core: the run of kChunks chunks lasts
    // three seconds and more, however many cores the machine has, and brings its picture to the
    // screen once a chunk.
    static constexpr std::chrono::milliseconds kChunkWait{40};
    static constexpr int kChunks = 75;

    TSlowRunForm();

    TButton* Button1 = nullptr;
    TEdit* Edit1 = nullptr; // the side
    TEdit* Edit2 = nullptr; // the in-circle count, once the run is over
    TPaintBox* PaintBox1 = nullptr;

    // Runs kChunks chunks of points on the side in Edit1, on this thread.
    void Button1Click(TObject* Sender);

    // While the run goes on; set and read on any thread.
    std::atomic<bool> Running{false};
    // What Edit1 held as the run ended.
    std::u16string SideAtTheEnd;
    // Called as the run ends, inside the handler, for a test to look at the window then.
    std::function<void()> AtTheEnd;
};
