#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

// The CPU time Linux's control groups (cgroups) let the process take, as a count of processors: a
// quota of CPU time in every period, quota ÷ period rounded up, so that a limit of one and a half
// processors is worth two threads. Plain text handling in standard C++, the same on every system,
// over a reader of files; nothing is found where the files are not there (any system but Linux).

// The limit in cgroup v2's "cpu.max": "QUOTA PERIOD" in microseconds, or "max PERIOD" for none.
// Nothing for no limit and for a text that is not one.
std::optional<int> CpuMaxLimit(std::string_view cpuMax);

// The limit in cgroup v1's "cpu.cfs_quota_us" and "cpu.cfs_period_us", in microseconds: a quota
// of -1 for none. Nothing for no limit and for a text that is not one.
std::optional<int> CfsQuotaLimit(std::string_view quota, std::string_view period);

// The text of a file, or nothing where it cannot be read.
using TFileReader = std::function<std::optional<std::string>(const std::string& path)>;

// The tightest limit on the process: of each cgroup /proc/self/cgroup puts it in, v2's and v1's
// "cpu" controller's, found where /proc/self/mountinfo says its hierarchy is mounted, and of every
// cgroup above it up to that mount's root, since a parent's limit holds for all its children.
// Nothing where none sets one.
std::optional<int> CgroupCpuLimit(const TFileReader& read);

// The same from this system's files.
std::optional<int> ProcessCgroupCpuLimit();
