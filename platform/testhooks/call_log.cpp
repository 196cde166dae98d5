// The call log of the stand-in: one line per platform call, kept for tests.
#include "platform/testhooks/hooks_observer.h"

#include <string>
#include <vector>

#include "platform/testhooks/testhooks.h"

namespace platform::detail {
namespace {

// A long interactive run would otherwise grow the log without end; past this many lines the
// log records one final line saying so and then stays as it is.
constexpr std::size_t CALL_LOG_LIMIT = 200000;
const char* const CALL_LOG_FULL = "... call log full";

// Off until a test resets the platform: a real run keeps no log.
struct CallLog {
    std::vector<std::string> lines;
    bool enabled = false;
};

CallLog& theLog() {
    static CallLog log;
    return log;
}

}  // namespace

bool logWanted() { return theLog().enabled && theLog().lines.size() < CALL_LOG_LIMIT; }

void appendLogLine(std::string line) {
    CallLog& log = theLog();
    if (!log.enabled || log.lines.size() >= CALL_LOG_LIMIT) return;
    if (log.lines.size() + 1 == CALL_LOG_LIMIT) {
        log.lines.emplace_back(CALL_LOG_FULL);
        return;
    }
    log.lines.push_back(std::move(line));
}

void resetCallLog() {
    theLog().lines.clear();
    theLog().enabled = true;
}

}  // namespace platform::detail

namespace platform::testing {

const std::vector<std::string>& callLog() { return detail::theLog().lines; }

void clearCallLog() { detail::theLog().lines.clear(); }

void setCallLogEnabled(bool enabled) { detail::theLog().enabled = enabled; }

std::vector<std::string> callsNamed(const std::string& name) {
    std::vector<std::string> matches;
    for (const std::string& line : detail::theLog().lines) {
        if (line.compare(0, name.size(), name) != 0) continue;
        if (line.size() == name.size() || line[name.size()] == ' ') matches.push_back(line);
    }
    return matches;
}

}  // namespace platform::testing
