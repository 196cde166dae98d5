// The program's entry: framework object, callback registration, init, message loop, shutdown.
#include <new>

#include "framework/blitpane.h"

namespace {
// The object the entry made, kept so that a test process running the entry several times can
// free it between runs.
Blitpane* entryBlitpane = nullptr;
}  // namespace

int WinMain(HINSTANCE instance, HINSTANCE /*previousInstance*/, LPSTR /*commandLine*/, int showCommand) {
    // The object lives until the process ends; nothing destroys it.
    Blitpane* blitpane = new (std::nothrow) Blitpane(instance, showCommand);
    if (blitpane == nullptr) {
        return 1;
    }
    theBlitpane = blitpane;
    entryBlitpane = blitpane;

    registerCallbacks(blitpane);

    if (InitCallback init = blitpane->getInitCallback()) {
        init(blitpane);
    }

    // Without a window no quit message can ever be taken, so the loop is skipped and the run
    // counts as a normal end.
    int exitCode = 0;
    if (blitpane->window != nullptr) {
        MSG msg{};
        while (GetMessageA(&msg, nullptr, 0, 0) != 0) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        exitCode = static_cast<int>(msg.wParam);
    }

    if (ShutdownCallback shutdown = blitpane->getShutdownCallback()) {
        shutdown(blitpane);
    }
    return exitCode;
}

void resetFrameworkState() {
    delete entryBlitpane;
    entryBlitpane = nullptr;
    theBlitpane = nullptr;
    appActive = false;
    mouseMoveBudget = 0;
    lastMousePosition = {0.0, 0.0};
}
