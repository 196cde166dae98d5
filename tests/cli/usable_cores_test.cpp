// Tests of the count of usable cores: the quota arithmetic, the cgroup v2 file's forms, and the
// affinity mask's bound.
#include "cli/usable_cores.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <optional>
#include <string>

namespace {

TEST(UsableCores, QuotasGrantWholeCoresRoundedUp) {
    struct Case {
        long long quota, period;
        std::optional<int> cores;
    };
    const Case cases[] = {
        {100000, 100000, 1}, {150000, 100000, 2}, {50000, 100000, 1}, {400000, 100000, 4},
        {-1, 100000, std::nullopt},  // v1's "no limit"
        {0, 100000, std::nullopt},   {100000, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(quillmote::quotaCores(c.quota, c.period), c.cores) << c.quota << " / " << c.period;
    }
}

TEST(UsableCores, ReadsCpuMaxText) {
    struct Case {
        const char* text;
        std::optional<int> cores;
    };
    const Case cases[] = {
        {"max 100000\n", std::nullopt}, {"200000 100000\n", 2}, {"250000 100000", 3},
        {"", std::nullopt},             {"200000\n", std::nullopt}, {"2x 100000\n", std::nullopt},
        {"200000 1e5\n", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(quillmote::cpuMaxCores(c.text), c.cores) << '"' << c.text << '"';
}

// The count follows the affinity mask: pinned to one core, the process may use one.
TEST(UsableCores, NoMoreThanTheAffinityMaskAllows) {
    cpu_set_t allowed;
    ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
    const int cores = quillmote::usableCores();
    EXPECT_GE(cores, 1);
    EXPECT_LE(cores, CPU_COUNT(&allowed));
    int first = 0;
    while (!CPU_ISSET(first, &allowed)) ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    EXPECT_EQ(quillmote::usableCores(), 1);
    ASSERT_EQ(sched_setaffinity(0, sizeof allowed, &allowed), 0);
}

}  // namespace
