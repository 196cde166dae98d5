// The stop signals' handler and the host wrapper that turns a noted signal into a close.
#include "cli/stop_signals.h"

#include <signal.h>

#include <csignal>
#include <utility>

namespace quillmote {

namespace {

volatile std::sig_atomic_t noted = 0;

void noteSignal(int signalNumber) { noted = signalNumber; }

}  // namespace

void installStopSignals() {
    struct sigaction action {};
    action.sa_handler = noteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
}

int stopSignal() { return noted; }

SignalStopHost::SignalStopHost(platform::Host* inner, std::function<void(const platform::Frame&)> listener)
    : FrameTapHost(inner, std::move(listener)) {}

bool SignalStopHost::closeOnSignal() {
    if (closed || noted == 0) return false;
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
