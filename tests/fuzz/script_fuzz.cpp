// Fuzz target: the script reader. Any text either is refused with a line number and a quotable
// line, or parses to events that, written back as a script and read again, are the same events
// (ticks compared as totals between other events, since the writer joins them).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "cli/script.h"

namespace {

// Consecutive ticks as one, counted in 64 bits.
std::vector<platform::InputEvent> joinTicks(const std::vector<platform::InputEvent>& events,
                                            std::vector<std::uint64_t>* tickRuns) {
    std::vector<platform::InputEvent> joined;
    for (const platform::InputEvent& event : events) {
        if (event.kind == platform::InputEvent::Kind::Tick) {
            if (joined.empty() || joined.back().kind != platform::InputEvent::Kind::Tick) {
                joined.push_back(platform::InputEvent::tick(0));
                tickRuns->push_back(0);
            }
            tickRuns->back() += static_cast<std::uint64_t>(event.count);
        } else {
            joined.push_back(event);
        }
    }
    return joined;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<platform::InputEvent> events;
    quillmote::ScriptError error;
    if (!quillmote::parseScript(text, &events, &error)) {
        if (error.line < 1 || error.lineText.size() > quillmote::EXCERPT_LIMIT + 3) std::abort();
        return 0;
    }
    const std::string written = quillmote::writeScript(events);
    std::vector<platform::InputEvent> again;
    if (!quillmote::parseScript(written, &again, &error)) std::abort();
    std::vector<std::uint64_t> ticks, ticksAgain;
    if (joinTicks(events, &ticks) != joinTicks(again, &ticksAgain) || ticks != ticksAgain) std::abort();
    return 0;
}
