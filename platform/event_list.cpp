// The compact list of input events: appending with the runs and pairs folded, reading them back.
#include "platform/event_list.h"

#include <cmath>
#include <limits>

namespace platform {

namespace {

// The largest virtual key and character a packed key press holds: one byte each.
constexpr UINT PACKED_KEY_LIMIT = 256;

// The character is signed and may be negative, so both of its ends are checked. Without that, the
// cast to a byte in push_back would store a different character.
bool packsAsKey(const InputEvent& event) {
    if (event.kind != InputEvent::Kind::KeyDown || event.virtualKey >= PACKED_KEY_LIMIT || event.character < 0 ||
        event.character >= static_cast<std::int32_t>(PACKED_KEY_LIMIT)) {
        return false;
    }
    // Rebuilding the press from its two values and comparing it with the original shows that
    // nothing else would be lost. An event with any other field set differently is kept whole as a
    // Single.
    return event == InputEvent::keyDown(event.virtualKey, event.character);
}

}  // namespace

EventList::EventList(std::initializer_list<InputEvent> events) {
    for (const InputEvent& event : events) push_back(event);
}

EventList::EventList(const std::vector<InputEvent>& events) {
    for (const InputEvent& event : events) push_back(event);
}

// A drag counts its press, its release, and a move and a tick for each step: with 5 ticks that is
// 2 + 2 * 5 = 12.
std::uint64_t EventList::eventsIn(const Entry& entry) {
    switch (entry.shape) {
    case Shape::Single: return 1;
    case Shape::Keys: return entry.length;
    case Shape::Click: return 2;
    case Shape::Drag: return 2 + 2 * entry.length;
    }
    return 1;
}

// The count grows by the events of one repetition, whether the entry is folded into the last one
// or stored anew. Once a repeat counter is full, an equal entry starts a new one.
void EventList::append(const Entry& entry) {
    eventCount += eventsIn(entry);
    if (!entries.empty()) {
        Entry& last = entries.back();
        // A repetition of the last entry is counted there; key runs grow instead (below).
        if (entry.shape != Shape::Keys && last.shape == entry.shape && last.event == entry.event &&
            last.first == entry.first && last.length == entry.length &&
            last.repeats < std::numeric_limits<std::uint32_t>::max()) {
            ++last.repeats;
            return;
        }
    }
    entries.push_back(entry);
}

void EventList::push_back(const InputEvent& event) {
    if (packsAsKey(event)) {
        // A run can only grow while its pairs end where keyBytes ends, because eventAt finds pair
        // n at first + 2 * n. A run with first 10 and length 3 must meet a keyBytes size of 16.
        if (entries.empty() || entries.back().shape != Shape::Keys ||
            entries.back().first + entries.back().length * 2 != keyBytes.size()) {
            Entry run;
            run.shape = Shape::Keys;
            run.first = keyBytes.size();
            entries.push_back(run);
        }
        keyBytes.push_back(static_cast<std::uint8_t>(event.virtualKey));
        keyBytes.push_back(static_cast<std::uint8_t>(event.character));
        ++entries.back().length;
        ++eventCount;
        return;
    }
    if (event.kind == InputEvent::Kind::ButtonUp && !entries.empty()) {
        const Entry& last = entries.back();
        InputEvent down = event;
        down.kind = InputEvent::Kind::ButtonDown;
        // Only a lone press is paired. After two equal presses folded into one entry, the release
        // stays a Single of its own, which keeps the order of events.
        if (last.shape == Shape::Single && last.repeats == 1 && last.event == down) {
            // The press just appended and this release become one click.
            entries.pop_back();
            // Takes back the press's count, since append adds 2 for the click. Removing the press
            // also exposes the entry before it, so down, up, down, up at one place ends as one
            // Click with 2 repeats.
            --eventCount;
            Entry click;
            click.shape = Shape::Click;
            click.event = down;
            append(click);
            return;
        }
    }
    Entry single;
    single.event = event;
    append(single);
}

void EventList::pushDrag(int x1, int y1, int x2, int y2, int ticks) {
    Entry drag;
    drag.shape = Shape::Drag;
    drag.event = InputEvent::mouse(InputEvent::Kind::ButtonDown, InputEvent::Button::Left, x1, y1);
    // Going through 32-bit unsigned keeps a negative y2 from spreading its sign into x2's half:
    // (-1, 5) packs as 0xFFFFFFFF00000005.
    drag.first = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(x2)) << 32) | static_cast<std::uint32_t>(y2);
    drag.length = ticks > 0 ? static_cast<std::uint64_t>(ticks) : 0;
    append(drag);
}

// `within` must be below eventsIn(entry); the repetition plays no part, as all repetitions are
// equal.
InputEvent EventList::eventAt(const Entry& entry, std::uint64_t within) const {
    switch (entry.shape) {
    case Shape::Single: return entry.event;
    case Shape::Keys: {
        const std::size_t at = static_cast<std::size_t>(entry.first + within * 2);
        return InputEvent::keyDown(keyBytes[at], keyBytes[at + 1]);
    }
    case Shape::Click: {
        InputEvent event = entry.event;
        if (within == 1) event.kind = InputEvent::Kind::ButtonUp;
        return event;
    }
    case Shape::Drag: {
        const int x2 = static_cast<int>(static_cast<std::uint32_t>(entry.first >> 32));
        const int y2 = static_cast<int>(static_cast<std::uint32_t>(entry.first & 0xFFFFFFFFu));
        if (within == 0) return entry.event;
        // Tested before the moves because the release also has an odd index. With no ticks it is
        // index 1, so the division by the length below is never reached.
        if (within == 1 + 2 * entry.length) {
            return InputEvent::mouse(InputEvent::Kind::ButtonUp, InputEvent::Button::Left, x2, y2);
        }
        // Events 2k - 1 and 2k, k from 1: the k-th move, then a tick.
        if (within % 2 == 0) return InputEvent::tick(1);
        // From x 0 to 10 in 4 ticks, index 1 gives k = 1 and 2.5, rounded to 3; index 7 gives k =
        // 4 and 10, so the last move already stands at the release point.
        const std::uint64_t k = (within + 1) / 2;
        const auto along = [&](int from, int to) {
            return static_cast<int>(std::lround(from + static_cast<double>(to - from) * static_cast<double>(k) /
                                                           static_cast<double>(entry.length)));
        };
        return InputEvent::mouse(InputEvent::Kind::MouseMove, InputEvent::Button::Left, along(entry.event.x, x2),
                                 along(entry.event.y, y2));
    }
    }
    return entry.event;
}

std::vector<InputEvent> EventList::expanded() const {
    std::vector<InputEvent> events;
    for (Reader at = reader(); !at.atEnd(); at.next()) events.push_back(at.event());
    return events;
}

InputEvent EventList::last() const { return eventAt(entries.back(), eventsIn(entries.back()) - 1); }

// A reader made without a list is at its end from the start.
bool EventList::Reader::atEnd() const { return list == nullptr || entry >= list->entries.size(); }

InputEvent EventList::Reader::event() const { return list->eventAt(list->entries[entry], within); }

// Counts like an odometer: events within a repetition, then repetitions, then entries. A Click
// with 2 repeats is read as down, up, down, up before the entry advances. Must not be called at
// the end, where there is no entry to look at.
void EventList::Reader::next() {
    const Entry& current = list->entries[entry];
    if (++within < eventsIn(current)) return;
    within = 0;
    if (++repeat < current.repeats) return;
    repeat = 0;
    ++entry;
}

}  // namespace platform
