// The largest run the field accepts, held to one thread, beside the generator's draws for as many
// points: for where Google Benchmark does not go (Node, the browser's build; a board without it).
// Each round times the two in turn by the steady clock; the medians of the rounds are printed.
// Another count of points times that run instead: 262144, one chunk, plots every point.
// --instruction_set=baseline|avx2|avx512 (neon on 32-bit ARM) times the loops' copies for that set,
// which the processor must run, in place of the best it runs; the line printed names the set.
//   largest_run [--instruction_set=NAME] [rounds [points]]
//   (the browser's build: node --no-experimental-fetch largest_run.js)

#include "Graphics.h"
#include "InstructionSet.h"
#include "InstructionSetOption.h"
#include "MonteCarlo.h"
#include "Random.h"
#include "SysUtils.h"
#include "WorkerPool.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr std::int32_t kLargestPoints = 2147483647;

double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The draws of `points` points, a block of the run's size at a time; their sum is kept so that
// no compiler leaves them out.
double TimeDraws(std::int32_t points, double& sum)
{
    TRandomStream random(12345);
    alignas(64) std::array<double, 1024> xs;
    alignas(64) std::array<double, 1024> ys;
    const auto start = std::chrono::steady_clock::now();
    for (std::int64_t done = 0; done < points; done += std::ssize(xs)) {
        random.DrawPoints(xs, ys);
        sum += xs[0] + ys[ys.size() - 1];
    }
    return SecondsSince(start);
}

double TimeRun(std::int32_t points, TWorkerPool& oneThread, std::u16string& inCircle)
{
    TCanvas canvas(320, 220);
    TRandomGenerator random;
    const RunResultPlaces places{[&](const std::u16string& text) { inCircle = text; },
                                 [](const std::u16string&) {}};
    const auto start = std::chrono::steady_clock::now();
    RunMonteCarlo(u"5", IntToStr(points), canvas, random, places, {oneThread});
    return SecondsSince(start);
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char* argv[])
{
    if (!SelectInstructionSetFromArguments(argc, argv, "largest_run"))
        return 2;
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const std::int32_t points = argc > 2 ? std::clamp(std::atoi(argv[2]), 1, kLargestPoints) : kLargestPoints;
    TWorkerPool oneThread(1);
    std::vector<double> runs;
    std::vector<double> draws;
    std::vector<double> ratios;
    double sum = 0;
    std::u16string inCircle;
    for (int round = 0; round < rounds; ++round) {
        runs.push_back(TimeRun(points, oneThread, inCircle));
        draws.push_back(TimeDraws(points, sum));
        ratios.push_back(runs.back() / draws.back());
    }
    std::printf("%s: run %.4g s, draws %.4g s, run/draws %.3f (medians of %d rounds; inside %s, draws' sum %.0f)\n",
                InstructionSetName(ChosenInstructionSet()), Median(runs), Median(draws), Median(ratios), rounds,
                Utf16ToUtf8(inCircle).c_str(), sum);
    return 0;
}
