// The compact event list gives back exactly the events it was given, in order, however it folds
// them, and stays small for the long runs that scripts make.
#include "platform/event_list.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using platform::EventList;
using platform::InputEvent;
using Kind = InputEvent::Kind;
using Button = InputEvent::Button;

// Checks an event list against plain vectors or an index formula that say what it must hold. The
// lists are built three ways: from a whole vector, with pushDrag, and one event at a time with
// push_back. They are read back through expanded() or, for the long runs, through a Reader that
// steps from event to event. The small helpers for a press and a release keep the expected
// sequences short.
InputEvent down(int x, int y, Button button = Button::Left) {
    return InputEvent::mouse(Kind::ButtonDown, button, x, y);
}
InputEvent up(int x, int y, Button button = Button::Left) { return InputEvent::mouse(Kind::ButtonUp, button, x, y); }

struct Case {
    std::string name;
    std::vector<InputEvent> events;
};

TEST(EventList, GivesBackEveryEventInOrder) {
    InputEvent oddKey = InputEvent::keyDown('A', 'a');
    oddKey.x = 7;  // a field a packed key press does not hold
    InputEvent oddUp = up(5, 6);
    // Lies where the press before it does, so only the count sets this release apart from a plain
    // click's; folding the pair as a click would lose the 3.
    oddUp.count = 3;
    const Case cases[] = {
        {"empty", {}},
        {"ticks of one count and of others",
         {InputEvent::tick(), InputEvent::tick(), InputEvent::tick(4), InputEvent::tick(0)}},
        {"typed keys, then keys that do not pack",
         {InputEvent::keyDown('A', 'a'), InputEvent::keyDown(VK_PACKET, 0xE9), InputEvent::keyDown(VK_F12),
          InputEvent::keyDown(0x1FF, 'x'), oddKey, InputEvent::keyDown('B', 'b')}},
        {"keys on both sides of a tick",
         {InputEvent::keyDown('A', 'a'), InputEvent::tick(), InputEvent::keyDown('A', 'a'),
          InputEvent::keyDown('A', 'a')}},
        {"clicks, a press and a release elsewhere, a right click",
         {down(1, 1), up(1, 1), down(1, 1), up(1, 1), down(2, 2), up(3, 3), down(4, 4, Button::Right),
          up(4, 4, Button::Right), down(5, 6), oddUp}},
        {"a release with no press, two presses and one release", {up(1, 1), down(2, 2), down(2, 2), up(2, 2)}},
        {"moves, the same one again and again",
         {InputEvent::mouse(Kind::MouseMove, Button::Left, -32768, 32767),
          InputEvent::mouse(Kind::MouseMove, Button::Left, -32768, 32767)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const EventList list(c.events);
        EXPECT_EQ(list.size(), c.events.size());
        EXPECT_EQ(list.empty(), c.events.empty());
        EXPECT_EQ(list.expanded(), c.events);
        // An empty vector has no back() to compare with, so last() is asked only of lists that
        // hold something.
        if (!c.events.empty()) {
            EXPECT_EQ(list.last(), c.events.back());
        }
    }
}

TEST(EventList, DragMakesItsMovesAndTicksAsItIsRead) {
    // A drag into negative x, one with fractional steps, one across the full 16-bit range and one
    // that stays in place.
    const struct {
        int x1, y1, x2, y2, ticks;
    } drags[] = {{60, 230, -100, 230, 3}, {0, 0, 7, -5, 4}, {-32768, 32767, 32767, -32768, 9}, {3, 3, 3, 3, 1}};
    for (const auto& d : drags) {
        std::vector<InputEvent> expected{InputEvent::keyDown('A', 'a'), down(d.x1, d.y1)};
        // Starts at 1, so no move repeats the press point, and the last move lands on the end
        // point before the release.
        for (int k = 1; k <= d.ticks; ++k) {
            const auto along = [&](int from, int to) {
                // Halves round away from zero: from (0, 0) to (7, -5) in 4 ticks, k = 2 gives 3.5
                // and -2.5, so the move goes to (4, -3).
                return static_cast<int>(std::lround(from + static_cast<double>(to - from) * k / d.ticks));
            };
            expected.push_back(InputEvent::mouse(Kind::MouseMove, Button::Left, along(d.x1, d.x2), along(d.y1, d.y2)));
            expected.push_back(InputEvent::tick());
        }
        expected.push_back(up(d.x2, d.y2));
        EventList list{InputEvent::keyDown('A', 'a')};
        list.pushDrag(d.x1, d.y1, d.x2, d.y2, d.ticks);
        list.pushDrag(d.x1, d.y1, d.x2, d.y2, d.ticks);
        std::vector<InputEvent> twice = expected;
        // Skips the key press, which comes once before both drags. With 3 ticks a drag is 8
        // events, so the two make 1 + 8 + 8 = 17.
        twice.insert(twice.end(), expected.begin() + 1, expected.end());
        EXPECT_EQ(list.size(), twice.size());
        EXPECT_EQ(list.expanded(), twice);
    }
}

// A million events of each kind a long script is made of: ticks, clicks, typed keys. Their number
// is kept, and reading them back gives each in turn across the folded runs.
TEST(EventList, LongRunsReadBack) {
    constexpr std::uint64_t COUNT = 1'000'000;
    EventList list;
    for (std::uint64_t i = 0; i < COUNT; ++i) list.push_back(InputEvent::tick());
    for (std::uint64_t i = 0; i < COUNT; ++i) {
        list.push_back(down(1, 1));
        list.push_back(up(1, 1));
    }
    for (std::uint64_t i = 0; i < COUNT; ++i)
        list.push_back(InputEvent::keyDown(static_cast<UINT>('A' + i % 26), static_cast<std::int32_t>('a' + i % 26)));
    EXPECT_EQ(list.size(), 4 * COUNT);
    std::uint64_t read = 0;
    for (EventList::Reader at = list.reader(); !at.atEnd(); at.next(), ++read) {
        const InputEvent event = at.event();
        if (read < COUNT) {
            ASSERT_EQ(event, InputEvent::tick());
        } else if (read < 3 * COUNT) {
            // Clicks start at read == COUNT, so an even offset from there is a press and an odd
            // one its release.
            ASSERT_EQ(event, (read - COUNT) % 2 == 0 ? down(1, 1) : up(1, 1));
        } else {
            // Counts from 0 again as the pushing loop did: read 3,000,027 gives i = 27, the keys
            // 'B' and 'b'.
            const std::uint64_t i = read - 3 * COUNT;
            ASSERT_EQ(event,
                      InputEvent::keyDown(static_cast<UINT>('A' + i % 26), static_cast<std::int32_t>('a' + i % 26)));
        }
    }
    // Catches a reader that ends too soon, which the checks inside the loop would let pass.
    EXPECT_EQ(read, 4 * COUNT);
}

}  // namespace
