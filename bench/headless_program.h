// The program's frame sequence on the headless host, for the benchmarks that time parts of a frame
// or whole ones: the display open, the test font loaded, the frames kept by nobody.
#pragma once

#include <memory>
#include <optional>

#include "app/app_state.h"
#include "app/callbacks.h"
#include "app/letters.h"
#include "framework/blitpane.h"
#include "hosts/headless/headless_host.h"
#include "platform/screen.h"
#include "tests/support/test_font.h"

class HeadlessProgram {
public:
    HeadlessProgram() {
        resetAppState();
        platform::setHost(&host);
        resetFrameworkState();
        heldPane.emplace(nullptr, SW_SHOWDEFAULT);
        theBlitpane = &*heldPane;
        registerCallbacks(&*heldPane);
        ready = heldPane->create("quillMote", true, SCREEN_WIDTH, SCREEN_HEIGHT, SCREEN_BITS_PER_PIXEL);
        heldPane->setBackgroundColor(0xFFFFFF);
        appActive = true;
        appState.glyphFont = std::make_unique<GlyphWireFont>();
        ready = ready && appState.glyphFont->load(testFontPath().c_str(), appState.fontSize);
        host.setKeepLastFrame(false);
    }
    ~HeadlessProgram() {
        clearLetters();
        heldPane->release();
        resetFrameworkState();
        resetAppState();
    }
    HeadlessProgram(const HeadlessProgram&) = delete;
    HeadlessProgram& operator=(const HeadlessProgram&) = delete;

    // False when the display did not open or the test font is not installed.
    bool ok() const { return ready; }
    Blitpane* pane() { return &*heldPane; }
    // One timer tick's frame, as the message loop runs it.
    void frame() { heldPane->triggerFrame(); }

private:
    hosts::HeadlessHost host;
    std::optional<Blitpane> heldPane;
    bool ready = false;
};
