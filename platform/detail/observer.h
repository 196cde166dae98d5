// The one seam between the stand-in and its test hooks: an observer that keeps the call log and may
// dictate results. A real program links no observer, so its calls build no log lines and ask for
// nothing; only the test-hooks library attaches one.
#pragma once

#include <optional>
#include <string>

#include "platform/ddraw.h"

namespace platform::detail {

// The DirectDraw and GDI-on-surface calls whose result an observer can dictate.
enum class DictatedCall {
    DirectDrawCreate,
    SetCooperativeLevel,
    SetDisplayMode,
    CreateSurfaceFlipping,  // CreateSurface asked for a flipping primary (DDSCAPS_FLIP)
    CreateSurfacePlain,     // CreateSurface asked for a plain primary
    GetAttachedSurface,
    CreatePalette,
    SurfaceSetPalette,
    Blt,
    GetDC,
    ReleaseDC,
    Flip,
    Restore,
};

class Observer {
public:
    virtual ~Observer() = default;
    // Whether log lines are wanted now; a line is only built when they are.
    virtual bool logging() const = 0;
    virtual void log(std::string line) = 0;
    // The result `call` must give instead of doing its work, or nothing.
    virtual std::optional<HRESULT> dictatedResult(DictatedCall call) = 0;
    // The next of a dictated sequence of Flip results (taken from it), or nothing.
    virtual std::optional<HRESULT> nextFlipResult() = 0;
    virtual bool windowCreationRefused() = 0;
};

// The attached observer, or null (always null in a real program).
Observer* observer();
void attachObserver(Observer* attached);

// Logs the line that `makeLine()` returns, building it only when an observer wants it.
template <typename MakeLine>
void logCall(MakeLine&& makeLine) {
    Observer* attached = observer();
    if (attached != nullptr && attached->logging()) attached->log(std::string(makeLine()));
}

inline std::optional<HRESULT> dictatedResult(DictatedCall call) {
    Observer* attached = observer();
    return attached != nullptr ? attached->dictatedResult(call) : std::nullopt;
}

inline std::optional<HRESULT> nextFlipResult() {
    Observer* attached = observer();
    return attached != nullptr ? attached->nextFlipResult() : std::nullopt;
}

inline bool windowCreationRefused() {
    Observer* attached = observer();
    return attached != nullptr && attached->windowCreationRefused();
}

}  // namespace platform::detail
