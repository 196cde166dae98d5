// A headless platform and a fresh framework state for every framework test, with recording callbacks.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "framework/blitpane.h"
#include "hosts/headless/headless_host.h"
#include "platform/testhooks/testhooks.h"

// What the entry's registerCallbacks does in the current test.
extern std::function<void(Blitpane*)> registerForTest;

// Everything the recording callbacks saw, in order, one line per call.
struct CallbackLog {
    std::vector<std::string> lines;
    void add(const std::string& line) { lines.push_back(line); }
    int count(const std::string& prefix) const;
};
extern CallbackLog callbackLog;

// Recording callbacks: each adds a line such as "frame", "draw", "mouse 4 110 70", "key 65".
void recordInit(Blitpane* blitpane);
void recordShutdown(Blitpane* blitpane);
void recordFrame(Blitpane* blitpane);
void recordDraw(Blitpane* blitpane, HDC dc);
void recordMouse(Blitpane* blitpane, std::uint32_t event, double x, double y);
void recordKey(Blitpane* blitpane, std::uint32_t character);
void setRecordingCallbacks(Blitpane* blitpane);

class FrameworkTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A framework object made the way the entry makes it, installed as theBlitpane.
    Blitpane& pane();
    // create() on pane() with the program's own settings.
    bool createDisplay(bool fullScreen);
    // Index of the first call-log line starting with `name`, or -1.
    static int logIndex(const std::string& name);
    static bool logHas(const std::string& line);

    hosts::HeadlessHost host;

private:
    std::optional<Blitpane> heldPane;
};
