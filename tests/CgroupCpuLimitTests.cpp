/*
 * Checks how the CPU limits of Linux control groups are turned into a whole number of processors,
 * or into no limit at all. Three tables of cases drive it: one for the single text of cgroup v2,
 * one for the pair of texts of v1, and one for the whole search from the process's cgroup through
 * the mounts to the limit files. The first two pass literal strings straight to the parsers. The
 * third builds a map from path to contents and hands the search a function that reads from it, so
 * the result doesn't depend on the machine that runs the tests.
 */
#include "CgroupCpuLimit.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <optional>
#include <ostream>
#include <string>

namespace {

// An empty optional, distinct from any number: a quota too large for an int still counts as a
// limit and is expected as INT_MAX.
constexpr std::optional<int> kNoLimit = std::nullopt;

// One row of the table below. The name becomes the last part of the test's name, so GoogleTest
// needs it unique within the table and made of letters and digits, without spaces.
struct CpuMaxCase {
    const char* name;
    const char* cpuMax;
    std::optional<int> processors;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// type. Without it a failure would show the struct's raw bytes, pointers included.
void PrintTo(const CpuMaxCase& c, std::ostream* os) { *os << c.name; }

class CpuMax : public testing::TestWithParam<CpuMaxCase> {};

// A quota of CPU time per period is worth quota ÷ period processors, rounded up; "max" and any text
// that is not a quota and a period set no limit.
TEST_P(CpuMax, GivesTheProcessorsOfTheQuota)
{
    // Optionals are equal when both are empty or both hold the same number, so one comparison
    // covers limited and unlimited rows.
    EXPECT_EQ(CpuMaxLimit(GetParam().cpuMax), GetParam().processors);
}

// 150000 / 100000 = 1.5 gives 2, and 1000 / 100000 = 0.01 gives 1, so a positive quota never comes
// out as 0 processors. In BeyondAnInt the quota is the largest signed 64-bit number: adding period
// - 1 to round up would overflow for any period above 1, and the quotient has to be capped to fit
// an int. A zero period must be refused before the division.
INSTANTIATE_TEST_SUITE_P(Table, CpuMax, testing::Values(
    CpuMaxCase{"Max", "max 100000\n", kNoLimit},
    CpuMaxCase{"TwoProcessors", "200000 100000\n", 2},
    CpuMaxCase{"OneAndAHalfRoundsUp", "150000 100000\n", 2},
    CpuMaxCase{"JustAboveTwoRoundsUp", "200001 100000\n", 3},
    CpuMaxCase{"AMillisecondIsOneProcessor", "1000 100000\n", 1},
    CpuMaxCase{"ItsOwnPeriod", "750000 250000\n", 3},
    CpuMaxCase{"WithoutTheLineEnd", "400000 100000", 4},
    CpuMaxCase{"BeyondAnInt", "9223372036854775807 1\n", INT_MAX},
    CpuMaxCase{"Empty", "", kNoLimit},
    CpuMaxCase{"QuotaAlone", "200000\n", kNoLimit},
    CpuMaxCase{"ThreeWords", "200000 100000 1\n", kNoLimit},
    CpuMaxCase{"MaxWithoutPeriod", "max\n", kNoLimit},
    CpuMaxCase{"NotADecimalNumber", "2e5 100000\n", kNoLimit},
    CpuMaxCase{"Signed", "+200000 100000\n", kNoLimit},
    CpuMaxCase{"NegativeQuota", "-1 100000\n", kNoLimit},
    CpuMaxCase{"ZeroQuota", "0 100000\n", kNoLimit},
    CpuMaxCase{"ZeroPeriod", "200000 0\n", kNoLimit},
    CpuMaxCase{"BeyondSixtyFourBits", "99999999999999999999 100000\n", kNoLimit}),
    [](const auto& info) { return std::string(info.param.name); });

struct CfsQuotaCase {
    const char* name;
    const char* quota;
    const char* period;
    std::optional<int> processors;
};
void PrintTo(const CfsQuotaCase& c, std::ostream* os) { *os << c.name; }

class CfsQuota : public testing::TestWithParam<CfsQuotaCase> {};

// The same in cgroup v1's two files, where -1 sets no limit.
TEST_P(CfsQuota, GivesTheProcessorsOfTheQuota)
{
    // Both arguments are strings, so swapping them would still compile: 250000 over 100000 gives
    // 3, the other way round 0.4 gives 1.
    EXPECT_EQ(CfsQuotaLimit(GetParam().quota, GetParam().period), GetParam().processors);
}

// A quota equal to its period is exactly 1 and must not be rounded up to 2. TwoWords makes sure
// that a second number in the quota's text spoils it, even though the period is good.
INSTANTIATE_TEST_SUITE_P(Table, CfsQuota, testing::Values(
    CfsQuotaCase{"NoQuota", "-1\n", "100000\n", kNoLimit},
    CfsQuotaCase{"TwoAndABitRoundsUp", "250000\n", "100000\n", 3},
    CfsQuotaCase{"OneProcessor", "100000\n", "100000\n", 1},
    CfsQuotaCase{"NotANumber", "lots\n", "100000\n", kNoLimit},
    CfsQuotaCase{"EmptyPeriod", "200000\n", "", kNoLimit},
    CfsQuotaCase{"TwoWords", "200000 1\n", "100000\n", kNoLimit}),
    [](const auto& info) { return std::string(info.param.name); });

// How Linux says where the cgroup hierarchies are mounted (shared:N is an optional field).
constexpr const char* kV2Mount =
    "35 24 0:30 / /sys/fs/cgroup rw,nosuid,nodev,noexec,relatime shared:9 - cgroup2 cgroup2 rw,nsdelegate\n";
// Both versions mounted side by side. The fourth field is the root within the hierarchy, the fifth
// the mount point, and the type follows the lone dash. The tmpfs line is no cgroup hierarchy
// although it sits at the familiar path, and v1's controllers are named among the last options.
constexpr const char* kHybridMounts =
    "25 24 0:22 / /sys/fs/cgroup ro,nosuid,nodev,noexec shared:9 - tmpfs tmpfs ro,mode=755\n"
    "26 25 0:23 / /sys/fs/cgroup/unified rw,nosuid,nodev,noexec,relatime shared:10 - cgroup2 cgroup2 rw\n"
    "30 25 0:27 / /sys/fs/cgroup/cpu,cpuacct rw,nosuid,nodev,noexec,relatime shared:14 - cgroup cgroup rw,cpu,cpuacct\n"
    "31 25 0:28 / /sys/fs/cgroup/cpuset rw,nosuid,nodev,noexec,relatime shared:15 - cgroup cgroup rw,cpuset\n";

// The map holds the limit files by absolute path; a path that isn't in it counts as a file that
// can't be read.
struct CgroupCase {
    const char* name;
    const char* cgroups;   // /proc/self/cgroup, or nullptr where there is none
    const char* mountinfo; // /proc/self/mountinfo, or nullptr
    std::map<std::string, std::string> files;
    std::optional<int> processors;
};
void PrintTo(const CgroupCase& c, std::ostream* os) { *os << c.name; }

class CgroupLimit : public testing::TestWithParam<CgroupCase> {};

// The process's own cgroup and every one above it in the mounted hierarchy, v2's and v1's "cpu",
// the tightest limit of them all; what is not there limits nothing.
TEST_P(CgroupLimit, IsTheTightestOnTheProcess)
{
    const CgroupCase& c = GetParam();
    // A copy, because the parameter is const and the two /proc entries are still to be added.
    std::map<std::string, std::string> files = c.files;
    // Null leaves the file missing, whereas an empty string makes it present without any lines;
    // NoProcFiles and NoCgroups tell the two apart.
    if (c.cgroups != nullptr)
        files["/proc/self/cgroup"] = c.cgroups;
    if (c.mountinfo != nullptr)
        files["/proc/self/mountinfo"] = c.mountinfo;
    const auto read = [&](const std::string& path) -> std::optional<std::string> {
        // A lookup with find leaves the map as it is; operator[] would insert an empty text and
        // turn a missing file into an empty one.
        const auto file = files.find(path);
        return file == files.end() ? std::nullopt : std::optional(file->second);
    };
    EXPECT_EQ(CgroupCpuLimit(read), c.processors);
}

// In V2TightestOnTheWayUp the levels allow 4, 2 and 8 processors, so the answer 2 comes from the
// middle one: neither the first nor the last found will do. In V2MountOfASubtree the mount's root
// /docker/abc is taken off the process's path, which leaves the mount point itself and its 2
// processors; appending the whole path would find the other file and give 1. The \040 is the octal
// escape with which Linux writes a space in a mount point.
INSTANTIATE_TEST_SUITE_P(Table, CgroupLimit, testing::Values(
    CgroupCase{"V2OwnCgroup", "0::/user.slice/run.scope\n", kV2Mount,
               {{"/sys/fs/cgroup/user.slice/run.scope/cpu.max", "150000 100000\n"},
                {"/sys/fs/cgroup/user.slice/cpu.max", "max 100000\n"}}, 2},
    CgroupCase{"V2ParentsLimit", "0::/user.slice/run.scope\n", kV2Mount,
               {{"/sys/fs/cgroup/user.slice/run.scope/cpu.max", "max 100000\n"},
                {"/sys/fs/cgroup/user.slice/cpu.max", "300000 100000\n"}}, 3},
    CgroupCase{"V2TightestOnTheWayUp", "0::/kubepods/pod1/container\n", kV2Mount,
               {{"/sys/fs/cgroup/kubepods/pod1/container/cpu.max", "400000 100000\n"},
                {"/sys/fs/cgroup/kubepods/pod1/cpu.max", "200000 100000\n"},
                {"/sys/fs/cgroup/kubepods/cpu.max", "800000 100000\n"}}, 2},
    CgroupCase{"V2NoLimit", "0::/user.slice/run.scope\n", kV2Mount,
               {{"/sys/fs/cgroup/user.slice/run.scope/cpu.max", "max 100000\n"},
                {"/sys/fs/cgroup/user.slice/cpu.max", "max 100000\n"}}, kNoLimit},
    CgroupCase{"V2NoCpuController", "0::/user.slice\n", kV2Mount, {}, kNoLimit},
    CgroupCase{"V2MalformedLeavesTheParents", "0::/a/b\n", kV2Mount,
               {{"/sys/fs/cgroup/a/b/cpu.max", "lots\n"}, {"/sys/fs/cgroup/a/cpu.max", "200000 100000\n"}}, 2},
    // A container in a cgroup namespace of its own: its cgroup is the mount's root.
    CgroupCase{"V2ContainersNamespace", "0::/\n", kV2Mount, {{"/sys/fs/cgroup/cpu.max", "100000 100000\n"}}, 1},
    // A container whose mount is its own cgroup, a subtree of the host's hierarchy, without a
    // namespace: the host's path is not under the mount point.
    CgroupCase{"V2MountOfASubtree", "0::/docker/abc\n",
               "35 24 0:30 /docker/abc /sys/fs/cgroup ro,nosuid - cgroup2 cgroup2 rw\n",
               {{"/sys/fs/cgroup/cpu.max", "200000 100000\n"},
                {"/sys/fs/cgroup/docker/abc/cpu.max", "100000 100000\n"}}, 2},
    CgroupCase{"V2MountOfAnotherSubtree", "0::/docker/abc\n",
               "35 24 0:30 /docker/xyz /sys/fs/cgroup ro,nosuid - cgroup2 cgroup2 rw\n",
               {{"/sys/fs/cgroup/cpu.max", "200000 100000\n"}}, kNoLimit},
    CgroupCase{"V2OutsideTheNamespace", "0::/../../host.slice\n", kV2Mount,
               {{"/sys/fs/cgroup/cpu.max", "100000 100000\n"}}, kNoLimit},
    CgroupCase{"V2MountPointWithASpace", "0::/a\n",
               "35 24 0:30 / /mnt/cgroup\\040two rw - cgroup2 cgroup2 rw\n",
               {{"/mnt/cgroup two/a/cpu.max", "200000 100000\n"}}, 2},
    CgroupCase{"V1CpuController", "5:cpuset:/\n4:cpu,cpuacct:/user.slice\n0::/user.slice\n", kHybridMounts,
               {{"/sys/fs/cgroup/cpu,cpuacct/user.slice/cpu.cfs_quota_us", "150000\n"},
                {"/sys/fs/cgroup/cpu,cpuacct/user.slice/cpu.cfs_period_us", "100000\n"}}, 2},
    CgroupCase{"V1ParentsLimit", "4:cpu,cpuacct:/user.slice/run\n", kHybridMounts,
               {{"/sys/fs/cgroup/cpu,cpuacct/user.slice/run/cpu.cfs_quota_us", "-1\n"},
                {"/sys/fs/cgroup/cpu,cpuacct/user.slice/run/cpu.cfs_period_us", "100000\n"},
                {"/sys/fs/cgroup/cpu,cpuacct/user.slice/cpu.cfs_quota_us", "300000\n"},
                {"/sys/fs/cgroup/cpu,cpuacct/user.slice/cpu.cfs_period_us", "100000\n"}}, 3},
    CgroupCase{"V1NoQuota", "4:cpu,cpuacct:/\n", kHybridMounts,
               {{"/sys/fs/cgroup/cpu,cpuacct/cpu.cfs_quota_us", "-1\n"},
                {"/sys/fs/cgroup/cpu,cpuacct/cpu.cfs_period_us", "100000\n"}}, kNoLimit},
    // "cpuacct" and "cpuset" are other controllers than "cpu".
    CgroupCase{"V1OtherControllers", "5:cpuset:/\n3:cpuacct:/\n",
               "30 25 0:27 / /sys/fs/cgroup/cpuacct rw - cgroup cgroup rw,cpuacct\n",
               {{"/sys/fs/cgroup/cpuacct/cpu.cfs_quota_us", "100000\n"},
                {"/sys/fs/cgroup/cpuacct/cpu.cfs_period_us", "100000\n"}}, kNoLimit},
    CgroupCase{"V1AndV2TheTighter", "4:cpu:/\n0::/\n",
               "35 24 0:30 / /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n"
               "36 24 0:31 / /cpu rw - cgroup cgroup rw,cpu\n",
               {{"/cpu/cpu.cfs_quota_us", "300000\n"},
                {"/cpu/cpu.cfs_period_us", "100000\n"},
                {"/sys/fs/cgroup/cpu.max", "100000 100000\n"}}, 1},
    CgroupCase{"NoCgroups", "", "", {}, kNoLimit},
    // Any system but Linux.
    CgroupCase{"NoProcFiles", nullptr, nullptr, {{"/sys/fs/cgroup/cpu.max", "100000 100000\n"}}, kNoLimit}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
