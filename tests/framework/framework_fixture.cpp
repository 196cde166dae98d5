// The shared fixture of the framework tests and the application hook the entry calls.
#include "tests/framework/framework_fixture.h"
#include "platform/screen.h"

#include <algorithm>

// Holds the two globals through which a test and the framework's callbacks meet, the callbacks
// that write to the log, and the fixture that resets platform and framework before and after each
// test. The recording callbacks carry no state of their own, so all of them write to the one
// callbackLog. Tests of the entry set registerForTest; the others register directly on the object
// from pane().
std::function<void(Blitpane*)> registerForTest;
CallbackLog callbackLog;

void registerCallbacks(Blitpane* blitpane) {
    if (registerForTest) {
        registerForTest(blitpane);
    }
}

// Matches the start of a line, so "mouse" counts every mouse event and "mouse 4" just the moves. A
// short prefix can take in more than intended: "draw" also counts "draw null".
int CallbackLog::count(const std::string& prefix) const {
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.compare(0, prefix.size(), prefix) == 0;
    }));
}

void recordInit(Blitpane*) { callbackLog.add("init"); }
void recordShutdown(Blitpane*) { callbackLog.add("shutdown"); }
void recordFrame(Blitpane*) { callbackLog.add("frame"); }
void recordDraw(Blitpane*, HDC dc) { callbackLog.add(dc != nullptr ? "draw" : "draw null"); }
void recordMouse(Blitpane*, std::uint32_t event, double x, double y) {
    // The casts drop any fraction, so a position of 110.0 is logged as 110 and -43.0 as -43.
    callbackLog.add("mouse " + std::to_string(event) + " " + std::to_string(static_cast<long>(x)) + " " +
                    std::to_string(static_cast<long>(y)));
}
void recordKey(Blitpane*, std::uint32_t character) { callbackLog.add("key " + std::to_string(character)); }

void setRecordingCallbacks(Blitpane* blitpane) {
    blitpane->setInitCallback(recordInit);
    blitpane->setShutdownCallback(recordShutdown);
    blitpane->setFrameCallback(recordFrame);
    blitpane->setDrawCallback(recordDraw);
    blitpane->setMouseCallback(recordMouse);
    blitpane->setKeyCallback(recordKey);
}

void FrameworkTest::SetUp() {
    platform::setHost(&host);
    platform::resetForTesting();
    resetFrameworkState();
    registerForTest = nullptr;
    callbackLog = {};
}

void FrameworkTest::TearDown() {
    platform::resetForTesting();
    resetFrameworkState();
    registerForTest = nullptr;
    heldPane.reset();
}

// Built on first use, so a test that runs WinMain and does not call this leaves theBlitpane to the
// entry. Later calls return the same object until TearDown.
Blitpane& FrameworkTest::pane() {
    if (!heldPane) {
        heldPane.emplace(GetModuleHandleA(nullptr), SW_SHOWDEFAULT);
        theBlitpane = &*heldPane;
    }
    return *heldPane;
}

bool FrameworkTest::createDisplay(bool fullScreen) {
    return pane().create("quillMote", fullScreen, SCREEN_WIDTH, SCREEN_HEIGHT, 8);
}

int FrameworkTest::logIndex(const std::string& name) {
    const auto& log = platform::testing::callLog();
    for (std::size_t i = 0; i < log.size(); ++i) {
        if (log[i].compare(0, name.size(), name) == 0) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Compares the whole line, where logIndex is content with a matching start.
bool FrameworkTest::logHas(const std::string& line) {
    const auto& log = platform::testing::callLog();
    return std::find(log.begin(), log.end(), line) != log.end();
}
