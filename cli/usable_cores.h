// How many processor cores this process may use: the cores its affinity mask allows, fewer when
// its control group's CPU quota grants less time than that; the default thread count.
#pragma once

#include <optional>
#include <string_view>

namespace quillmote {

// The cores the process may run on (sched_getaffinity), capped by the CPU quota of its control
// group and of every group above it (cgroup v2 cpu.max, v1 cpu.cfs_quota_us and cpu.cfs_period_us).
// At least 1.
int usableCores();

// The whole cores that a quota of `quota` microseconds of CPU time in every `period` microseconds
// grants, rounded up (a quota of 1.5 cores lets two threads run part of the time); nothing for no
// limit (a quota that is not positive) or a period that is not positive.
std::optional<int> quotaCores(long long quota, long long period);

// The quota in the text of a cgroup v2 cpu.max file ("max 100000" or "150000 100000"); nothing
// for no limit or text not of that form.
std::optional<int> cpuMaxCores(std::string_view text);

}  // namespace quillmote
