// Points per second of the run and of its parts, side by side in one binary:
//   BM_Reference      the straightforward run: std::mt19937_64 through
//                     std::uniform_real_distribution, the extended-precision arithmetic rounded by
//                     the library, one pixel write a point;
//   BM_Draws          the project's generator producing the two draws of every point, and nothing
//                     else;
//   BM_DrawsSpread    the same draws spread over a thread for each core, chunk by chunk as a run
//                     spreads them;
//   BM_Run            the project's whole run (RunMonteCarlo) as the program makes it, on a
//                     320 x 220 canvas with no window: spread over a thread for each core once it
//                     is long enough;
//   BM_RunOneThread   the same run held to the calling thread;
//   BM_RunSpread      the same run spread over the program's threads whatever its length: beside
//                     BM_RunOneThread, where spreading starts to pay;
//   BM_Window         the run from the main window's button, the window shown and its picture
//                     brought up to date (scripts/bench.sh shows it on Qt's offscreen platform).
//
// --instruction_set=baseline|avx2|avx512 (neon on 32-bit ARM) measures the loops' copies for that
// set, which the processor must run, in place of the best it runs; the context at the top says
// which ran.

#include "Forms.h"
#include "Graphics.h"
#include "InstructionSet.h"
#include "InstructionSetOption.h"
#include "MonteCarlo.h"
#include "Random.h"
#include "SysUtils.h"
#include "Unit24.h"
#include "WorkerPool.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 220;
constexpr std::int32_t kSide = 5;
// Large enough that a run's fixed costs (clearing, the circle, the texts) vanish per point. Such
// a run hits every pixel of the square after about 600 000 points and from then on only counts.
constexpr std::int64_t kPoints = std::int64_t{1} << 22;
// Few enough that the square is not full yet (about 90 of its pixels stay unhit), so that the run
// plots every point: its cost per point while the picture still changes.
constexpr std::int64_t kFillingPoints = std::int64_t{1} << 18;

void BM_Reference(benchmark::State& state)
{
    const auto points = state.range(0);
    std::vector<std::uint32_t> image(kWidth * kHeight);
    std::mt19937_64 engine(12345);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    for (auto _ : state) {
        const long double side = kSide;
        const long double sideSquared = static_cast<long double>(std::int64_t{kSide} * kSide);
        std::int64_t inside = 0;
        for (std::int64_t i = 0; i < points; ++i) {
            const double x = static_cast<double>(uniform(engine) * side);
            const double y = static_cast<double>(uniform(engine) * side);
            const long column = std::lrint(static_cast<long double>(x) * 200 / side + 50);
            const long row = std::lrint(static_cast<long double>(y) * 200 / side);
            image[row * kWidth + column] = 0xFFFF0000;
            if (static_cast<long double>(x) * x + static_cast<long double>(y) * y <= sideSquared)
                ++inside;
        }
        benchmark::DoNotOptimize(inside);
        benchmark::DoNotOptimize(image.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * points);
}

// The draws of `points` points from `random`, a block of the run's size at a time, each block kept
// from the optimiser.
void DrawBlocks(TRandomStream& random, std::int64_t points)
{
    alignas(64) std::array<double, 1024> xs;
    alignas(64) std::array<double, 1024> ys;
    for (std::int64_t done = 0; done < points; done += std::ssize(xs)) {
        random.DrawPoints(xs, ys);
        benchmark::DoNotOptimize(xs.data());
        benchmark::DoNotOptimize(ys.data());
        benchmark::ClobberMemory();
    }
}

void BM_Draws(benchmark::State& state)
{
    const auto points = state.range(0);
    TRandomStream random(12345);
    for (auto _ : state)
        DrawBlocks(random, points);
    state.SetItemsProcessed(state.iterations() * points);
}

// The draws of the same points spread over the program's threads as a run spreads them: each
// thread takes the next chunk and draws it from the chunk's own stream. Beside BM_Run, the run's
// cost on all cores against its draws' on the same cores at the same time, which on a machine
// shared with others is not BM_Draws' cost on one core divided by the cores.
void BM_DrawsSpread(benchmark::State& state)
{
    const auto points = state.range(0);
    const std::int64_t chunks = (points + kChunkPoints - 1) / kChunkPoints;
    TWorkerPool& pool = DefaultWorkerPool();
    for (auto _ : state) {
        std::atomic<std::int64_t> nextChunk{0};
        pool.Run(
            [&](int) {
                for (std::int64_t chunk = nextChunk++; chunk < chunks; chunk = nextChunk++) {
                    TRandomStream random(12345, static_cast<std::uint64_t>(chunk));
                    DrawBlocks(random, std::min(kChunkPoints, points - chunk * kChunkPoints));
                }
            },
            kFrameInterval, [] {});
    }
    state.SetItemsProcessed(state.iterations() * points);
}

void RunWith(benchmark::State& state, const RunThreads& threads)
{
    const auto points = state.range(0);
    TCanvas canvas(kWidth, kHeight);
    TRandomGenerator random;
    const std::u16string sideText = IntToStr(kSide);
    const std::u16string pointsText = IntToStr(points);
    std::u16string inCircle;
    std::u16string estimate;
    const RunResultPlaces places{[&](const std::u16string& text) { inCircle = text; },
                                 [&](const std::u16string& text) { estimate = text; }};
    for (auto _ : state) {
        RunMonteCarlo(sideText, pointsText, canvas, random, places, threads);
        benchmark::DoNotOptimize(inCircle.data());
    }
    state.SetItemsProcessed(state.iterations() * points);
    state.SetLabel("inside " + Utf16ToUtf8(inCircle) + ", estimate " + Utf16ToUtf8(estimate));
}

void BM_Run(benchmark::State& state)
{
    RunWith(state, {DefaultWorkerPool()});
}

void BM_RunOneThread(benchmark::State& state)
{
    static TWorkerPool oneThread(1);
    RunWith(state, {oneThread});
}

void BM_RunSpread(benchmark::State& state)
{
    RunWith(state, {DefaultWorkerPool(), 0});
}

void BM_Window(benchmark::State& state)
{
    const auto points = state.range(0);
    TForm24 form;
    form.Show();
    Application->ProcessMessages();
    form.Edit1->SetText(IntToStr(kSide));
    form.Edit2->SetText(IntToStr(points));
    for (auto _ : state) {
        form.Button1Click(nullptr);
        // What the run left for the event loop: bringing the last of the picture to the window.
        Application->ProcessMessages();
    }
    state.SetItemsProcessed(state.iterations() * points);
}

} // namespace

// Runs spread over threads are timed by the clock on the wall: the calling thread mostly waits.
BENCHMARK(BM_Reference)->Arg(kPoints)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Draws)->Arg(kPoints)->Arg(kFillingPoints)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Run)->Arg(kPoints)->Arg(kFillingPoints)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunOneThread)->Arg(kPoints)->Arg(kFillingPoints)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Window)->Arg(kPoints)->UseRealTime()->Unit(benchmark::kMillisecond);
// A run of one point: its fixed costs, the clearing, the circle and the texts, headless and from the
// window (its last paint too).
BENCHMARK(BM_RunOneThread)->Arg(1)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Window)->Arg(1)->UseRealTime()->Unit(benchmark::kMicrosecond);
// Where spreading a run over the threads starts to pay: one to four chunks of 262 144 points, in
// quarters (one chunk held to one thread is measured above).
BENCHMARK(BM_RunOneThread)
    ->DenseRange(kChunkPoints + kChunkPoints / 4, 4 * kChunkPoints, kChunkPoints / 4)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RunSpread)
    ->DenseRange(kChunkPoints, 4 * kChunkPoints, kChunkPoints / 4)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
// The largest count the points field accepts, headless, held to one thread and from the window,
// one run at a time.
constexpr std::int64_t kLargestCount = 2147483647;
BENCHMARK(BM_Run)->Arg(kLargestCount)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawsSpread)->Arg(kLargestCount)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunOneThread)->Arg(kLargestCount)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Window)->Arg(kLargestCount)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (!SelectInstructionSetFromArguments(argc, argv, "montecarlo_bench"))
        return 2;
    benchmark::AddCustomContext("instruction_set", InstructionSetName(ChosenInstructionSet()));
    TApplication application(argc, argv);
    application.Initialize();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
