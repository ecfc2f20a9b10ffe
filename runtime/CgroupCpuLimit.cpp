#include "CgroupCpuLimit.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>
#include <vector>

namespace {

// The words of a text, split at spaces, tabs and line ends.
std::vector<std::string_view> Words(std::string_view text)
{
    std::vector<std::string_view> words;
    constexpr std::string_view kBlanks = " \t\n";
    for (std::size_t start = text.find_first_not_of(kBlanks); start != std::string_view::npos;) {
        const std::size_t end = std::min(text.find_first_of(kBlanks, start), text.size());
        words.push_back(text.substr(start, end - start));
        start = text.find_first_not_of(kBlanks, end);
    }
    return words;
}

std::vector<std::string_view> Split(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end - start));
        if (end == std::string_view::npos)
            return parts;
        start = end + 1;
    }
}

bool Lists(std::string_view commaSeparated, std::string_view item)
{
    const std::vector<std::string_view> items = Split(commaSeparated, ',');
    return std::find(items.begin(), items.end(), item) != items.end();
}

// A whole word of decimal digits, at least 1.
std::optional<std::int64_t> PositiveNumber(std::string_view word)
{
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (error != std::errc() || end != word.data() + word.size() || value < 1)
        return std::nullopt;
    return value;
}

std::optional<int> ProcessorsOf(std::string_view quotaWord, std::string_view periodWord)
{
    const std::optional<std::int64_t> quota = PositiveNumber(quotaWord);
    const std::optional<std::int64_t> period = PositiveNumber(periodWord);
    if (!quota || !period)
        return std::nullopt;
    const std::int64_t processors = *quota / *period + (*quota % *period != 0 ? 1 : 0);
    return static_cast<int>(std::min<std::int64_t>(processors, std::numeric_limits<int>::max()));
}

// The two hierarchies that limit CPU time: cgroup v2's single one, and v1's of the "cpu"
// controller.
enum class Hierarchy { V2, V1Cpu };

// Where a hierarchy of cgroups is mounted: the mount point and the cgroup at its root, each
// without a slash at the end ("" for "/").
struct CgroupMount {
    std::string point;
    std::string root;
};

std::string WithoutEndSlashes(std::string path)
{
    while (path.ends_with('/'))
        path.pop_back();
    return path;
}

// mountinfo writes a space, a tab, a line end and a backslash in a path as \040, \011, \012, \134.
std::string Unescaped(std::string_view path)
{
    std::string text;
    for (std::size_t at = 0; at < path.size(); ++at) {
        const auto octal = [&](std::size_t digit) { return path[at + digit] >= '0' && path[at + digit] <= '7'; };
        if (path[at] == '\\' && at + 3 < path.size() && octal(1) && octal(2) && octal(3)) {
            text += static_cast<char>((path[at + 1] - '0') * 64 + (path[at + 2] - '0') * 8 + (path[at + 3] - '0'));
            at += 3;
        } else {
            text += path[at];
        }
    }
    return text;
}

// The hierarchy's mounts: of the file system "cgroup2" for v2, of "cgroup" with "cpu" among its
// options for v1's. A line of mountinfo: ID, parent ID, device, root, mount point, options, any
// number of optional fields, "-", file system, source, the file system's options.
std::vector<CgroupMount> CgroupMounts(std::string_view mountinfo, Hierarchy hierarchy)
{
    std::vector<CgroupMount> mounts;
    for (const std::string_view line : Split(mountinfo, '\n')) {
        const std::vector<std::string_view> fields = Words(line);
        const auto optionalFields = fields.begin() + std::min<std::ptrdiff_t>(std::ssize(fields), 6);
        const auto separator = std::find(optionalFields, fields.end(), "-");
        if (fields.end() - separator < 4)
            continue;
        const std::string_view fileSystem = separator[1];
        if (hierarchy == Hierarchy::V2 ? fileSystem == "cgroup2"
                                       : (fileSystem == "cgroup" && Lists(separator[3], "cpu")))
            mounts.push_back({WithoutEndSlashes(Unescaped(fields[4])), WithoutEndSlashes(Unescaped(fields[3]))});
    }
    return mounts;
}

// The process's cgroup in the hierarchy: "0::PATH" for v2, "ID:CONTROLLERS:PATH" with "cpu" among
// the controllers for v1's.
std::optional<std::string> ProcessCgroup(std::string_view cgroups, Hierarchy hierarchy)
{
    for (const std::string_view line : Split(cgroups, '\n')) {
        const std::size_t first = line.find(':');
        const std::size_t second = first == std::string_view::npos ? first : line.find(':', first + 1);
        if (second == std::string_view::npos)
            continue;
        const std::string_view id = line.substr(0, first);
        const std::string_view controllers = line.substr(first + 1, second - first - 1);
        if (hierarchy == Hierarchy::V2 ? (id == "0" && controllers.empty()) : Lists(controllers, "cpu"))
            return std::string(line.substr(second + 1));
    }
    return std::nullopt;
}

// The cgroup's folder under the mount, where the mount holds it: the mount's root is the cgroup or
// one above it. A cgroup outside the process's cgroup namespace ("/../..") is under no mount of it.
std::optional<std::string> FolderOf(const std::string& cgroup, const CgroupMount& mount)
{
    if (!cgroup.starts_with('/') || cgroup.find("/..") != std::string::npos)
        return std::nullopt;
    const std::string path = WithoutEndSlashes(cgroup);
    if (path != mount.root && !path.starts_with(mount.root + "/"))
        return std::nullopt;
    return mount.point + path.substr(mount.root.size());
}

std::optional<int> LimitIn(const std::string& folder, Hierarchy hierarchy, const TFileReader& read)
{
    if (hierarchy == Hierarchy::V2) {
        const std::optional<std::string> cpuMax = read(folder + "/cpu.max");
        return cpuMax ? CpuMaxLimit(*cpuMax) : std::nullopt;
    }
    const std::optional<std::string> quota = read(folder + "/cpu.cfs_quota_us");
    const std::optional<std::string> period = read(folder + "/cpu.cfs_period_us");
    return quota && period ? CfsQuotaLimit(*quota, *period) : std::nullopt;
}

std::optional<int> Tighter(std::optional<int> a, std::optional<int> b)
{
    return a && b ? std::min(*a, *b) : a ? a : b;
}

// The tightest limit from the process's cgroup up to the root of the first mount that holds it.
std::optional<int> HierarchyLimit(Hierarchy hierarchy, std::string_view cgroups, std::string_view mountinfo,
                                  const TFileReader& read)
{
    const std::optional<std::string> cgroup = ProcessCgroup(cgroups, hierarchy);
    if (!cgroup)
        return std::nullopt;
    for (const CgroupMount& mount : CgroupMounts(mountinfo, hierarchy)) {
        std::optional<std::string> folder = FolderOf(*cgroup, mount);
        if (!folder)
            continue;
        // The folders below the mount point each add "/NAME" to it.
        std::optional<int> limit = LimitIn(*folder, hierarchy, read);
        while (folder->size() > mount.point.size()) {
            folder->resize(folder->rfind('/'));
            limit = Tighter(limit, LimitIn(*folder, hierarchy, read));
        }
        return limit;
    }
    return std::nullopt;
}

} // namespace

std::optional<int> CpuMaxLimit(std::string_view cpuMax)
{
    const std::vector<std::string_view> words = Words(cpuMax);
    if (words.size() != 2)
        return std::nullopt;
    return ProcessorsOf(words[0], words[1]);
}

std::optional<int> CfsQuotaLimit(std::string_view quota, std::string_view period)
{
    const std::vector<std::string_view> quotaWords = Words(quota);
    const std::vector<std::string_view> periodWords = Words(period);
    if (quotaWords.size() != 1 || periodWords.size() != 1)
        return std::nullopt;
    return ProcessorsOf(quotaWords[0], periodWords[0]);
}

std::optional<int> CgroupCpuLimit(const TFileReader& read)
{
    const std::optional<std::string> cgroups = read("/proc/self/cgroup");
    const std::optional<std::string> mountinfo = read("/proc/self/mountinfo");
    if (!cgroups || !mountinfo)
        return std::nullopt;
    return Tighter(HierarchyLimit(Hierarchy::V2, *cgroups, *mountinfo, read),
                   HierarchyLimit(Hierarchy::V1Cpu, *cgroups, *mountinfo, read));
}

std::optional<int> ProcessCgroupCpuLimit()
{
    return CgroupCpuLimit([](const std::string& path) -> std::optional<std::string> {
        std::ifstream file(path);
        if (!file)
            return std::nullopt;
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    });
}
