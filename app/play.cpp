// Grab, drag and throw of firm letters, the side walls and the contact pass between them.
#include "app/play.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "app/app_state.h"
#include "physics/korve_grab.h"
#include "physics/korve_outline.h"
#include "physics/korve_system.h"
#include "physics/korve_walls.h"
#include "platform/screen.h"

namespace {

constexpr KORVEwalls SCREEN_WALLS{0, SCREEN_WIDTH};

}  // namespace

std::unique_ptr<LetterPlay> makeLetterPlay(const KORVEparticleList& corners) {
    auto play = std::make_unique<LetterPlay>();
    play->outline = findOutline(corners);
    return play;
}

void playLetterLeaving(std::size_t index) {
    if (!appState.grabbedLetter || index >= appState.letters.size()) return;
    if (*appState.grabbedLetter == index) {
        appState.grabbedLetter.reset();
    } else if (*appState.grabbedLetter > index) {
        --*appState.grabbedLetter;
    }
}

void playLettersLeaving(const std::vector<unsigned char>& leaving) {
    if (!appState.grabbedLetter) return;
    const std::size_t held = *appState.grabbedLetter;
    if (held < leaving.size() && leaving[held] != 0) {
        appState.grabbedLetter.reset();
        return;
    }
    const std::size_t before = std::min(held, leaving.size());
    appState.grabbedLetter = held - static_cast<std::size_t>(std::count_if(
                                        leaving.begin(), leaving.begin() + static_cast<std::ptrdiff_t>(before),
                                        [](unsigned char gone) { return gone != 0; }));
}

Letter* grabbedLetter() { return appState.grabbedLetter ? &appState.letters[*appState.grabbedLetter] : nullptr; }

bool grabAt(double x, double y) {
    const KORVEvector point(x, y, 0);
    for (std::size_t i = appState.letters.size(); i-- > 0;) {
        Letter& letter = appState.letters[i];
        KORVEgrip grip;
        if (!letter.isFirm() || !findGrip(*letter.cornerList, point, grip)) {
            continue;
        }
        LetterPlay& play = *letter.play;
        if (play.grab == nullptr) {
            // Owned by the system from now on; it adds nothing while it holds nothing.
            play.grab = new KORVEforceGrab(letter.cornerList.get());
            letter.system->addForce(play.grab);
        }
        play.grab->hold(grip, point);
        appState.grabbedLetter = i;
        appState.pointer = point;
        appState.framePointer = point;
        return true;
    }
    return false;
}

void pointerMoved(double x, double y) {
    const KORVEvector point(x, y, 0);
    const Letter* held = grabbedLetter();
    if (held != nullptr && !appState.running) {
        held->system->translate(point - appState.pointer);
    }
    appState.pointer = point;
}

void releaseGrab() {
    if (const Letter* held = grabbedLetter()) {
        held->play->grab->release();
    }
    appState.grabbedLetter.reset();
}

void playBeforeStep(double dt) {
    if (const Letter* held = grabbedLetter()) {
        const KORVEvector velocity =
            appState.running ? (appState.pointer - appState.framePointer) * (1.0 / dt) : KORVEvector();
        held->play->grab->moveTarget(appState.pointer, velocity);
    }
    appState.framePointer = appState.pointer;
}

void takeIntoContactPass(KORVEsystem& letter, const KORVEparticleList& corners, const KORVEoutline& outline,
                         KORVEcontactSolver& contacts) {
    // No point left on the screen: scrolled off the left edge by typing, or past an edge within
    // one step.
    if (letter.isOutside(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT)) {
        return;
    }
    SCREEN_WALLS.bounce(letter);
    contacts.addBody(corners, &outline);
}

void playAfterStep() {
    appState.frameContacts = 0;
    appState.contacts.clearBodies();
    for (const Letter& letter : appState.letters) {
        if (letter.isFirm()) {
            takeIntoContactPass(*letter.system, *letter.cornerList, letter.play->outline, appState.contacts);
        }
    }
    if (appState.contacts.bodyCount() > 1) {
        appState.frameContacts = appState.contacts.resolve();
    }
}
