// The stop signals' handler and the host wrapper that turns a noted signal into a close.
#include "cli/stop_signals.h"

#include <signal.h>

#include <csignal>
#include <utility>

namespace quillmote {

namespace {

volatile std::sig_atomic_t noted = 0;
volatile std::sig_atomic_t requested = 0;

void noteSignal(int signalNumber) { noted = signalNumber; }

constexpr int STOP_SIGNALS[] = {SIGINT, SIGTERM};

// Installs the handler with `flags` for each stop signal whose handler is still ours; one that a
// signal has already reset (SA_RESETHAND) is left as it is.
void setHandlerFlags(int flags, bool onlyOurs) {
    for (const int signalNumber : STOP_SIGNALS) {
        struct sigaction current {};
        ::sigaction(signalNumber, nullptr, &current);
        if (onlyOurs && current.sa_handler != noteSignal) continue;
        struct sigaction action {};
        action.sa_handler = noteSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = flags;
        ::sigaction(signalNumber, &action, nullptr);
    }
}

}  // namespace

void installStopSignals() {
    setHandlerFlags(SA_RESETHAND | SA_RESTART, false);
    std::signal(SIGPIPE, SIG_IGN);
}

int stopSignal() { return noted; }

void requestStop() { requested = 1; }

InterruptingStopSignals::InterruptingStopSignals() { setHandlerFlags(SA_RESETHAND, true); }

InterruptingStopSignals::~InterruptingStopSignals() { setHandlerFlags(SA_RESETHAND | SA_RESTART, true); }

SignalStopHost::SignalStopHost(platform::Host* inner, std::function<void(const platform::Frame&)> listener)
    : FrameTapHost(inner, std::move(listener)) {}

bool SignalStopHost::closeOnSignal() {
    if (closed || (noted == 0 && requested == 0)) return false;
    closed = true;
    platform::postClose();
    return true;
}

void SignalStopHost::waitForInput(platform::Millis deadline) {
    if (!closeOnSignal()) FrameTapHost::waitForInput(deadline);
}

void SignalStopHost::pollInput(platform::Millis due) {
    if (!closeOnSignal()) FrameTapHost::pollInput(due);
}

}  // namespace quillmote
