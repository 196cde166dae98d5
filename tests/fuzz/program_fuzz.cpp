// Fuzz target: the whole program on the headless host, fed the input's bytes as a stream of key
// presses, clicks, drags, mouse moves and timer ticks (at most a few hundred ticks a run), with the
// test font and a small word list. The run must end normally (exit code 0) within its ticks.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "framework/blitpane.h"
#include "hosts/headless/headless_host.h"
#include "platform/host.h"
#include "platform/testhooks/testhooks.h"
#include "platform/win32.h"
#include "tests/support/test_font.h"

namespace {

using platform::InputEvent;

// This is checked only before each operation, so the last tick operation can overshoot it by a
// little: a total of 299 plus a count of 8 ends at 307.
constexpr std::uint64_t MAX_TICKS = 300;
constexpr char BURST[] = "Quill mote, soft letters! ";

// Reads the input one byte at a time, 0 past its end.
class Bytes {
public:
    // Borrows the buffer without copying it, so the input must stay alive while the reader is in
    // use.
    Bytes(const std::uint8_t* data, std::size_t size) : bytes(data), count(size) {}
    bool more() const { return position < count; }
    // Running out inside an operation is no error. The missing operands read as 0, so a final byte
    // 0 with nothing after it still decodes, as one tick.
    unsigned next() { return position < count ? bytes[position++] : 0u; }

private:
    const std::uint8_t* bytes;
    std::size_t count;
    std::size_t position = 0;
};

// The key code is the upper-case letter while the character keeps its case: 'q' gives key 81 and
// character 113. The argument must fit an unsigned char, as std::toupper requires, and both
// callers keep to 0 to 255.
InputEvent typed(unsigned character) {
    const unsigned upper = static_cast<unsigned>(std::toupper(static_cast<int>(character)));
    return InputEvent::keyDown(upper, static_cast<std::int32_t>(character));
}

// A point a little beyond every edge of the screen too.
int coordinateX(unsigned byte) { return static_cast<int>(byte) * 3 - 64; }
// A byte of 0 to 255 gives y from -16 to 494, and x above from -64 to 701.
int coordinateY(unsigned byte) { return static_cast<int>(byte) * 2 - 16; }

// One byte picks the operation by its remainder modulo 8, and the bytes after it are the operands.
// The caller must start the tick total at a known value, since it is both the loop's bound and the
// sum handed back.
std::vector<InputEvent> eventsOf(Bytes& bytes, std::uint64_t* ticks) {
    std::vector<InputEvent> events;
    using Kind = InputEvent::Kind;
    using Button = InputEvent::Button;
    while (bytes.more() && *ticks < MAX_TICKS) {
        const unsigned op = bytes.next();
        switch (op % 8) {
        case 0: {
            const int count = 1 + static_cast<int>(bytes.next() % 8);
            events.push_back(InputEvent::tick(count));
            *ticks += static_cast<std::uint64_t>(count);
            break;
        }
        case 1: events.push_back(typed(bytes.next())); break;
        case 2:
        case 3: {
            const Button button = op % 8 == 2 ? Button::Left : Button::Right;
            const int x = coordinateX(bytes.next());
            const int y = coordinateY(bytes.next());
            events.push_back(InputEvent::mouse(Kind::ButtonDown, button, x, y));
            events.push_back(InputEvent::mouse(Kind::ButtonUp, button, x, y));
            break;
        }
        case 4: {
            // A drag: down, a few moves, up somewhere else.
            const Button button = bytes.next() % 2 == 0 ? Button::Left : Button::Right;
            int x = coordinateX(bytes.next());
            int y = coordinateY(bytes.next());
            events.push_back(InputEvent::mouse(Kind::ButtonDown, button, x, y));
            // Zero to five moves. x and y are overwritten on each, so the release lands where the
            // last move ended, or on the press point when there were none.
            for (unsigned steps = bytes.next() % 6; steps > 0; --steps) {
                x = coordinateX(bytes.next());
                y = coordinateY(bytes.next());
                events.push_back(InputEvent::mouse(Kind::MouseMove, button, x, y));
            }
            events.push_back(InputEvent::mouse(Kind::ButtonUp, button, x, y));
            break;
        }
        case 5:
            events.push_back(
                InputEvent::mouse(Kind::MouseMove, Button::Left, coordinateX(bytes.next()), coordinateY(bytes.next())));
            break;
        // Key and character are drawn from separate bytes, so they need not agree: key 'A' may
        // arrive with character 26.
        case 6:
            // A control-key command: Ctrl+A is 1, Ctrl+Z is 26.
            events.push_back(
                InputEvent::keyDown('A' + bytes.next() % 26, 1 + static_cast<std::int32_t>(bytes.next() % 26)));
            break;
        default:
            // One operand byte stands for up to 63 key presses, which lets a short input type a
            // lot. The index runs downwards, so the text comes out backwards: a count of 3 types
            // 'l', 'i', 'u'. The remainder by 26 leaves out the terminating zero.
            for (unsigned count = bytes.next() % 64; count > 0; --count) {
                events.push_back(typed(static_cast<unsigned char>(BURST[count % (sizeof BURST - 1)])));
            }
            break;
        }
    }
    return events;
}

const std::string& fontBytes() {
    // Read once and kept for the whole process, so that runs do not each go to the disk. A file
    // that cannot be opened leaves an empty string for every run.
    static const std::string bytes = [] {
        std::string read;
        if (std::FILE* file = std::fopen(testFontPath().c_str(), "rb")) {
            char buffer[1 << 16];
            for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;) read.append(buffer, got);
            std::fclose(file);
        }
        return read;
    }();
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Bytes bytes(data, size);
    std::uint64_t ticks = 0;
    std::vector<InputEvent> events = eventsOf(bytes, &ticks);

    // The host is a local installed by address, so it has to outlive the WinMain call below.
    hosts::HeadlessHost host;
    resetAppState();
    platform::setHost(&host);
    platform::resetForTesting();
    platform::testing::setCallLogEnabled(false);
    resetFrameworkState();
    // The font and words are set after the resets and before WinMain, which runs with them in
    // place.
    appState.fontData = fontBytes();
    appState.wordText = "Tollivane lamps quill over the hollow";
    // One tick more than the script holds: tick operations of 3 and 5 make a limit of 9, and an
    // empty input a limit of 1.
    host.setTickLimit(ticks + 1);
    host.setScript(std::move(events));
    const int exitCode = WinMain(GetModuleHandleA(nullptr), nullptr, nullptr, SW_SHOWDEFAULT);
    // Aborting is how the failure reaches the fuzzer, because the return value of this function
    // does not report one.
    if (exitCode != 0 || host.ticksRun() > ticks + 1) std::abort();
    platform::resetForTesting();
    resetFrameworkState();
    resetAppState();
    return 0;
}
