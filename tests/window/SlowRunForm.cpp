/*
 * A click runs the program's own simulation on the calling thread with a random source that sleeps
 * before each chunk. The count goes to Edit2, and the members a test looks at are set around the
 * run.
 */
#include "SlowRunForm.h"

#include "MonteCarlo.h"
#include "Random.h"
#include "SysUtils.h"
#include "WorkerPool.h"

#include <thread>

namespace {

// The program's generator, each chunk's draws after a wait.
class SlowDraws final : public TRandomSource {
public:
    // Does nothing, so the generator keeps the state it was built with.
    void Randomize() override {}
    TChunkDraws Chunk(std::uint64_t index) const override
    {
        std::this_thread::sleep_for(TSlowRunForm::kChunkWait);
        return generator_.Chunk(index);
    }

private:
    TRandomGenerator generator_{7};
};

const TFormDeclaration<TSlowRunForm> kSlowRunForm{
    .Caption = u"Довгий запуск",
    .ClientWidth = 420,
    .ClientHeight = 240,
    .Color = clBtnFace,
    .Font = {"Tahoma", 8},
    .TextHeight = 13,
    .Controls = {
        // Field, Name, Left, Top, Width, Height, Text, TabOrder, FocusControl, OnClick
        {&TSlowRunForm::Button1, "Button1", 330, 200, 81, 25, u"Довго", 0, nullptr, &TSlowRunForm::Button1Click},
        {&TSlowRunForm::Edit1, "Edit1", 330, 20, 80, 21, u"5", 1},
        {&TSlowRunForm::Edit2, "Edit2", 330, 60, 80, 21, u"", 2},
        {&TSlowRunForm::PaintBox1, "PaintBox1", 0, 0, 320, 220},
    },
};

} // namespace

TSlowRunForm::TSlowRunForm()
{
    Load(kSlowRunForm);
}

void TSlowRunForm::Button1Click(TObject*)
{
    SlowDraws draws;
    TWorkerPool thisThreadAlone(1);
    Running = true;
    // The chunk count times the chunk size makes exactly kChunks waits: 75 of 40 ms, 3 seconds in
    // all.
    RunMonteCarlo(Edit1->Text(), IntToStr(std::int64_t{kChunks} * kChunkPoints), PaintBox1->Canvas, draws,
                  {.InCircle = [this](const std::u16string& text) { Edit2->SetText(text); },
                   .Estimate = [](const std::u16string&) {}},
                  {thisThreadAlone});
    // Read before AtTheEnd is called and while Running is still true, so input handled later can't
    // change what is recorded.
    SideAtTheEnd = Edit1->Text();
    if (AtTheEnd)
        AtTheEnd();
    Running = false;
}
