// Shared fixture of the platform tests: a headless host installed, the stand-in reset, and a
// window whose procedure records every message it is given.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "hosts/headless/headless_host.h"
#include "platform/screen.h"
#include "platform/testhooks/testhooks.h"
#include "platform/win32.h"

struct ReceivedMessage {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// Messages the recording procedure was given, in order.
inline std::vector<ReceivedMessage>& receivedMessages() {
    static std::vector<ReceivedMessage> messages;
    return messages;
}

// What the recording procedure does after recording; DefWindowProcA when empty.
inline std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>& windowReaction() {
    static std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)> reaction;
    return reaction;
}

inline LRESULT recordingWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    receivedMessages().push_back(ReceivedMessage{window, message, wParam, lParam});
    if (windowReaction()) return windowReaction()(window, message, wParam, lParam);
    return DefWindowProcA(window, message, wParam, lParam);
}

// The messages of one kind that the procedure was given.
inline std::vector<ReceivedMessage> receivedOf(UINT message) {
    std::vector<ReceivedMessage> matching;
    for (const ReceivedMessage& received : receivedMessages()) {
        if (received.message == message) matching.push_back(received);
    }
    return matching;
}

class PlatformTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::setHost(&host);
        platform::resetForTesting();
        receivedMessages().clear();
        windowReaction() = nullptr;
    }

    void TearDown() override {
        platform::resetForTesting();
        windowReaction() = nullptr;
    }

    static void registerTestClass() {
        WNDCLASSEXA windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = recordingWindowProc;
        windowClass.lpszClassName = "test";
        RegisterClassExA(&windowClass);
    }

    // A window of the recording class, full screen (WS_POPUP) or windowed.
    static HWND makeWindow(bool fullScreen = false) {
        if (!platform::testing::registeredClass("test")) registerTestClass();
        return CreateWindowExA(0, "test", "test window", fullScreen ? WS_POPUP : WS_OVERLAPPEDWINDOW, 0, 0,
                               SCREEN_WIDTH, SCREEN_HEIGHT, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    }

    // Windows destroyed while handling WM_DESTROY end the loop, as a program's would.
    static void quitOnDestroy() {
        windowReaction() = [](HWND window, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
            if (message == WM_DESTROY) PostQuitMessage(0);
            return DefWindowProcA(window, message, wParam, lParam);
        };
    }

    // Runs the message loop until GetMessageA returns 0; returns the quit message's parameter.
    static int runMessageLoop() {
        MSG msg{};
        while (GetMessageA(&msg, nullptr, 0, 0) != 0) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        return static_cast<int>(msg.wParam);
    }

    // The messages the procedure was given, by kind only.
    static std::vector<UINT> receivedKinds() {
        std::vector<UINT> kinds;
        for (const ReceivedMessage& received : receivedMessages()) kinds.push_back(received.message);
        return kinds;
    }

    hosts::HeadlessHost host;
};
