// A list of input events kept compactly, for scripts of millions of events: a run of equal events
// is one entry with a count, a key press of a one-byte key and character is two bytes in a run of
// such presses, a press and release at one place is one entry, and a drag is one entry that makes
// its moves and ticks as it is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "platform/input_event.h"

namespace platform {

class EventList {
public:
    EventList() = default;
    EventList(std::initializer_list<InputEvent> events);
    // Implicit, so that a plain list of events can be handed wherever a list is taken.
    EventList(const std::vector<InputEvent>& events);  // NOLINT(google-explicit-constructor)

    void push_back(const InputEvent& event);
    // Left button down at (x1, y1); then `ticks` times a move an equal share of the way on,
    // rounded to whole pixels half away from zero, and a tick; left button up at (x2, y2).
    void pushDrag(int x1, int y1, int x2, int y2, int ticks);

    // The number of events the list holds.
    std::uint64_t size() const { return eventCount; }
    bool empty() const { return eventCount == 0; }
    std::vector<InputEvent> expanded() const;
    // The last event; only when not empty.
    InputEvent last() const;

    // Reads the events in order.
    class Reader {
    public:
        explicit Reader(const EventList* list = nullptr) : list(list) {}
        bool atEnd() const;
        // The event at the reader; only when not at the end.
        InputEvent event() const;
        void next();

    private:
        const EventList* list;
        std::size_t entry = 0;
        std::uint64_t repeat = 0;  // the repetition of the entry under way
        std::uint64_t within = 0;  // the event within one repetition
    };
    Reader reader() const { return Reader(this); }

private:
    enum class Shape : std::uint8_t {
        Single,  // `event`
        Keys,    // key presses: `length` pairs of (virtual key, character) bytes from `first` in keyBytes
        Click,   // `event` (a button down) and the same button up at the same place
        Drag,    // `event` holds x1, y1; `first` packs x2 and y2; `length` is the count of ticks
    };
    struct Entry {
        InputEvent event;
        Shape shape = Shape::Single;
        std::uint32_t repeats = 1;
        std::uint64_t first = 0;
        std::uint64_t length = 0;
    };

    // The events of one repetition of `entry`.
    static std::uint64_t eventsIn(const Entry& entry);
    InputEvent eventAt(const Entry& entry, std::uint64_t within) const;
    void append(const Entry& entry);

    std::vector<Entry> entries;
    std::vector<std::uint8_t> keyBytes;
    std::uint64_t eventCount = 0;
};

}  // namespace platform
