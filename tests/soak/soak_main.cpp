// The soak run: the whole program on the headless host for many frames (200,000 by default, or the
// count given as the first argument) under a script that keeps typing, clicking, dragging, changing
// the size, pausing, stepping, switching firm and classic letters, outlining, deleting and clearing.
// It fails when the program does not end normally, or when its resident memory at the end exceeds
// its level after 10,000 frames by more than 5 MB (skipped with a second argument `--no-memory`, as
// under the sanitizers, whose quarantine keeps freed memory on purpose).
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "framework/blitpane.h"
#include "hosts/headless/headless_host.h"
#include "platform/host.h"
#include "platform/win32.h"
#include "tests/support/test_font.h"

namespace {

using platform::InputEvent;

constexpr std::uint64_t DEFAULT_FRAMES = 200'000;
constexpr std::uint64_t SETTLED_FRAME = 10'000;
constexpr long long MEMORY_SLACK = 5LL << 20;

long long residentBytes() {
    std::ifstream statm("/proc/self/statm");
    long long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<long long>(::sysconf(_SC_PAGESIZE));
}

InputEvent typed(char character) {
    const auto upper = static_cast<unsigned>(character >= 'a' && character <= 'z' ? character - 'a' + 'A' : character);
    return InputEvent::keyDown(upper, static_cast<unsigned char>(character));
}

InputEvent control(char letter) {
    return InputEvent::keyDown(static_cast<unsigned>(letter), static_cast<std::int32_t>(letter - 'A' + 1));
}

InputEvent mouse(InputEvent::Kind kind, InputEvent::Button button, int x, int y) {
    return InputEvent::mouse(kind, button, x, y);
}

// One round of about 300 ticks; `round` varies the places and the text.
void addRound(std::vector<InputEvent>& events, int round) {
    using Kind = InputEvent::Kind;
    using Button = InputEvent::Button;
    const std::string line = round % 2 == 0 ? "Soft letters wobble, fall and sink away." : "quill MOTE 0123 !?";
    for (char c : line) {
        events.push_back(typed(c));
        if (c == ' ') events.push_back(InputEvent::tick(2));
    }
    events.push_back(InputEvent::tick(20));
    for (int click = 0; click < 3; ++click) {
        const int x = (round * 97 + click * 211) % 700 - 30;
        const int y = (round * 53 + click * 131) % 500 - 10;
        events.push_back(mouse(Kind::ButtonDown, Button::Left, x, y));
        events.push_back(mouse(Kind::ButtonUp, Button::Left, x, y));
        events.push_back(InputEvent::tick(5));
    }
    // A drag across the screen.
    events.push_back(mouse(Kind::ButtonDown, Button::Left, 40, 300));
    for (int x = 60; x < 600; x += 90) events.push_back(mouse(Kind::MouseMove, Button::Left, x, 300 - x / 4));
    events.push_back(mouse(Kind::ButtonUp, Button::Left, 600, 150));
    events.push_back(InputEvent::tick(10));
    // Larger, then smaller again; a little more and less spin.
    for (char key : {'V', 'V', 'S', 'S'}) events.push_back(control(key));
    for (char c : std::string("Big")) events.push_back(typed(c));
    events.push_back(InputEvent::tick(15));
    for (char key : {'C', 'C', 'A'}) events.push_back(control(key));
    // Pause, step the newest letter a few times, resume (by the button and by the key).
    events.push_back(mouse(Kind::ButtonDown, Button::Right, 320, 240));
    events.push_back(mouse(Kind::ButtonUp, Button::Right, 320, 240));
    for (int step = 0; step < 4; ++step) {
        events.push_back(control('F'));
        events.push_back(InputEvent::tick(3));
    }
    events.push_back(control('Z'));
    events.push_back(InputEvent::tick(5));
    // The other physics, outlined, for a while.
    events.push_back(control('P'));
    events.push_back(control('W'));
    for (char c : std::string("firm and outlined")) events.push_back(typed(c));
    events.push_back(InputEvent::tick(60));
    events.push_back(control('W'));
    events.push_back(control('P'));
    events.push_back(typed('\b'));
    events.push_back(typed('\b'));
    events.push_back(InputEvent::tick(80));
    if (round % 3 == 0) events.push_back(InputEvent::keyDown(VK_RETURN, 13));
    events.push_back(InputEvent::tick(70));
}

}  // namespace

int main(int argc, char** argv) {
    const std::uint64_t frames = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : DEFAULT_FRAMES;
    const bool checkMemory = !(argc > 2 && std::strcmp(argv[2], "--no-memory") == 0);
    if (frames <= SETTLED_FRAME) {
        std::fprintf(stderr, "soak: give more than %llu frames\n", static_cast<unsigned long long>(SETTLED_FRAME));
        return 2;
    }
    std::vector<InputEvent> events{InputEvent::tick(1)};
    std::uint64_t scripted = 1;
    for (int round = 0; scripted < frames; ++round) {
        addRound(events, round);
        scripted = 0;
        for (const InputEvent& event : events) {
            if (event.kind == InputEvent::Kind::Tick) scripted += static_cast<std::uint64_t>(event.count);
        }
    }

    hosts::HeadlessHost host;
    std::uint64_t shown = 0;
    long long settled = 0, last = 0;
    host.setFrameListener([&](const platform::Frame&) {
        ++shown;
        if (shown == SETTLED_FRAME) settled = residentBytes();
        if (shown + 1 == frames) last = residentBytes();
    });
    platform::setHost(&host);
    appState.fontFile = testFontPath();
    appState.wordFile = QUILLMOTE_SOURCE_DATA_DIR "/Tollivane.txt";
    host.setTickLimit(frames);
    host.setScript(std::move(events));
    const int exitCode = WinMain(GetModuleHandleA(nullptr), nullptr, nullptr, SW_SHOWDEFAULT);
    resetAppState();

    std::printf("soak: %llu frames, exit code %d; resident memory %.1f MB after %llu frames, %.1f MB at the end\n",
                static_cast<unsigned long long>(shown), exitCode, settled / 1048576.0,
                static_cast<unsigned long long>(SETTLED_FRAME), last / 1048576.0);
    if (exitCode != 0 || shown + 1 < frames) return 1;
    if (checkMemory && last - settled > MEMORY_SLACK) {
        std::printf("soak: resident memory grew by more than 5 MB\n");
        return 1;
    }
    return 0;
}
