// Fault injection for tests: dictated DirectDraw results, a Flip result sequence, a failing
// CreateWindowExA.
#include "platform/testhooks/hooks_observer.h"

#include <deque>
#include <map>

namespace platform::detail {
namespace {

// Entries in results stay until lifted, while flipResults is used up from the front.
struct Faults {
    std::map<testing::Call, HRESULT> results;
    std::deque<HRESULT> flipResults;
    bool createWindowFails = false;
};

Faults& faults() {
    static Faults instance;
    return instance;
}

}  // namespace

std::optional<HRESULT> dictatedFault(testing::Call call) {
    const auto found = faults().results.find(call);
    if (found == faults().results.end()) return std::nullopt;
    return found->second;
}

// Each call consumes one entry. After setFlipResults({DD_OK, failure}) the first call returns
// DD_OK, the second the failure and the third nothing. An entry of DD_OK is therefore distinct
// from an empty sequence.
std::optional<HRESULT> takeDictatedFlip() {
    std::deque<HRESULT>& sequence = faults().flipResults;
    if (sequence.empty()) return std::nullopt;
    const HRESULT result = sequence.front();
    sequence.pop_front();
    return result;
}

bool windowCreationFails() { return faults().createWindowFails; }

}  // namespace platform::detail

namespace platform::testing {

void failCall(Call call, HRESULT result) {
    // Success is never stored: erasing the entry makes dictatedFault return nothing, which leaves
    // the call undictated. Erasing a call without a fault is harmless.
    if (result == DD_OK) {
        detail::faults().results.erase(call);
    } else {
        detail::faults().results[call] = result;
    }
}

void setFlipResults(std::vector<HRESULT> results) {
    // Replaces whatever was left of an earlier sequence; an empty vector cancels it.
    detail::faults().flipResults.assign(results.begin(), results.end());
}

void failCreateWindow(bool fail) { detail::faults().createWindowFails = fail; }

void resetFaults() {
    detail::faults().results.clear();
    detail::faults().flipResults.clear();
    detail::faults().createWindowFails = false;
}

}  // namespace platform::testing
