// Ending a run on SIGINT or SIGTERM as Escape ends it: the signal handler only notes the signal,
// and the host wrapper closes the window at the host's next wait, so the message loop ends the
// usual way and every output is finished (the GIF's trailer, the last trace line, the recording).
// The same close ends a run whose output can no longer be written (its reader went away).
#pragma once

#include <functional>

#include "cli/display_host.h"

namespace quillmote {

// Notes SIGINT and SIGTERM from now on; a second one of either ends the process at once (the
// handler is reset when it runs), for a program too busy ever to wait for input. SIGPIPE is
// ignored: a write to a pipe without a reader fails (EPIPE) and is reported with its output.
void installStopSignals();
// The signal that asked the run to end, 0 while none did.
int stopSignal();
// Asks the run to end as a stop signal does, but without one: the exit code is the run's own.
void requestStop();

// While one lives, a noted stop signal interrupts a blocking call (it fails with EINTR) instead of
// letting it resume, so that a wait with no end of its own (opening a FIFO nobody reads) ends on
// SIGINT or SIGTERM. Check stopSignal() before the call: one noted just before it is not seen by it.
class InterruptingStopSignals {
public:
    InterruptingStopSignals();
    ~InterruptingStopSignals();
    InterruptingStopSignals(const InterruptingStopSignals&) = delete;
    InterruptingStopSignals& operator=(const InterruptingStopSignals&) = delete;
};

// A FrameTapHost that also posts the window's close once a stop signal or request has come.
class SignalStopHost final : public FrameTapHost {
public:
    SignalStopHost(platform::Host* inner, std::function<void(const platform::Frame&)> listener);
    void waitForInput(platform::Millis deadline) override;
    void pollInput(platform::Millis due) override;

private:
    // True when this call posted the close, so the caller returns without waiting.
    bool closeOnSignal();
    bool closed = false;
};

}  // namespace quillmote
