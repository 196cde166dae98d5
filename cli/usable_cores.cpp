// Counting the processor cores the process may use, from its affinity mask and its control
// groups' CPU quotas.
#include "cli/usable_cores.h"

#include <sched.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace quillmote {
namespace {

std::optional<std::string> readText(const std::string& path) {
    std::ifstream file(path);
    if (!file) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::optional<long long> readNumber(const std::string& path) {
    const std::optional<std::string> text = readText(path);
    if (!text) return std::nullopt;
    long long value = 0;
    const char* begin = text->data();
    const char* end = begin + text->size();
    if (std::from_chars(begin, end, value).ec != std::errc()) return std::nullopt;
    return value;
}

// The least of the cores granted by the quota files in `directory` and in every directory above it
// up to `root`, the mount point of the group's hierarchy; nothing when none sets a limit. A group's
// quota bounds every group under it, and the process's own group may set none.
template <typename GroupCores>
std::optional<int> leastUpTo(const std::string& root, std::string directory, GroupCores groupCores) {
    std::optional<int> least;
    for (;;) {
        if (const std::optional<int> cores = groupCores(root + directory)) {
            least = least ? std::min(*least, *cores) : *cores;
        }
        if (directory.empty() || directory == "/") break;
        directory.erase(directory.find_last_of('/'));
    }
    return least;
}

// The cores that the control groups of the process grant, read from /proc/self/cgroup's lines
// "ID:CONTROLLERS:PATH": the v2 line has ID 0 and no controllers, a v1 line for the CPU controller
// names "cpu" among its controllers.
std::optional<int> controlGroupCores() {
    const std::optional<std::string> groups = readText("/proc/self/cgroup");
    if (!groups) return std::nullopt;
    std::optional<int> least;
    const auto take = [&least](std::optional<int> cores) {
        if (cores) least = least ? std::min(*least, *cores) : *cores;
    };
    std::istringstream lines(*groups);
    std::string line;
    while (std::getline(lines, line)) {
        const std::size_t first = line.find(':');
        const std::size_t second = first == std::string::npos ? first : line.find(':', first + 1);
        if (second == std::string::npos) continue;
        const std::string controllers = line.substr(first + 1, second - first - 1);
        const std::string path = line.substr(second + 1);
        if (controllers.empty()) {
            const auto v2 = [](const std::string& directory) -> std::optional<int> {
                const std::optional<std::string> text = readText(directory + "/cpu.max");
                return text ? cpuMaxCores(*text) : std::nullopt;
            };
            // The unified hierarchy is mounted on /sys/fs/cgroup, or beside the v1 ones in a hybrid.
            take(leastUpTo("/sys/fs/cgroup", path, v2));
            take(leastUpTo("/sys/fs/cgroup/unified", path, v2));
            continue;
        }
        std::istringstream names(controllers);
        std::string name;
        bool cpu = false;
        while (std::getline(names, name, ',')) cpu = cpu || name == "cpu";
        if (!cpu) continue;
        const auto v1 = [](const std::string& directory) -> std::optional<int> {
            const std::optional<long long> quota = readNumber(directory + "/cpu.cfs_quota_us");
            const std::optional<long long> period = readNumber(directory + "/cpu.cfs_period_us");
            return quota && period ? quotaCores(*quota, *period) : std::nullopt;
        };
        take(leastUpTo("/sys/fs/cgroup/" + controllers, path, v1));
        if (controllers != "cpu") take(leastUpTo("/sys/fs/cgroup/cpu", path, v1));
    }
    return least;
}

}  // namespace

std::optional<int> quotaCores(long long quota, long long period) {
    if (quota <= 0 || period <= 0) return std::nullopt;
    const long long cores = quota / period + (quota % period != 0 ? 1 : 0);
    return static_cast<int>(std::min<long long>(cores, 1 << 20));
}

std::optional<int> cpuMaxCores(std::string_view text) {
    const std::size_t space = text.find(' ');
    if (space == std::string_view::npos) return std::nullopt;
    const std::string_view quotaText = text.substr(0, space);
    std::string_view periodText = text.substr(space + 1);
    while (!periodText.empty() && (periodText.back() == '\n' || periodText.back() == ' ')) periodText.remove_suffix(1);
    long long quota = 0;
    long long period = 0;
    if (quotaText == "max") return std::nullopt;
    const auto parse = [](std::string_view digits, long long& value) {
        const char* end = digits.data() + digits.size();
        const std::from_chars_result result = std::from_chars(digits.data(), end, value);
        return !digits.empty() && result.ec == std::errc() && result.ptr == end;
    };
    if (!parse(quotaText, quota) || !parse(periodText, period)) return std::nullopt;
    return quotaCores(quota, period);
}

int usableCores() {
    int cores = 1;
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) cores = std::max(CPU_COUNT(&allowed), 1);
    if (const std::optional<int> granted = controlGroupCores()) cores = std::min(cores, std::max(*granted, 1));
    return cores;
}

}  // namespace quillmote
