// A host that only says at what scale scenes are drawn, installed for a scope, so that letters made
// meanwhile are flattened for that picture.
#pragma once

#include "platform/host.h"

class SceneScaleHost final : public platform::Host {
public:
    // Installs itself until destroyed, then puts back the host installed before.
    explicit SceneScaleHost(double scale) : scale(scale), before(platform::host()) { platform::setHost(this); }
    ~SceneScaleHost() override { platform::setHost(before); }
    SceneScaleHost(const SceneScaleHost&) = delete;
    SceneScaleHost& operator=(const SceneScaleHost&) = delete;

    double sceneScale() const override { return scale; }

    int screenWidth() const override { return 640; }
    int screenHeight() const override { return 480; }
    platform::Millis now() override { return 0; }
    void waitForInput(platform::Millis) override {}
    bool windowCreated(const char*, bool, int, int) override { return false; }
    void windowDestroyed() override {}
    POINT clientOrigin() const override { return POINT{0, 0}; }
    HRESULT setDisplayMode(int, int, int) override { return DD_OK; }
    void present(const platform::Frame&) override {}
    void messageBox(const char*, const char*) override {}
    void setCursor(bool) override {}
    void showCursor(bool) override {}
    void setScript(platform::EventList) override {}

private:
    double scale;
    platform::Host* before;
};
