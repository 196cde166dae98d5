// Grab, drag and throw of firm letters, the side walls and the contact pass between them.
#include "app/play.h"

#include <memory>

#include "app/app_state.h"
#include "physics/korve_grab.h"
#include "physics/korve_outline.h"
#include "physics/korve_system.h"
#include "physics/korve_walls.h"
#include "platform/screen.h"

namespace {

constexpr KORVEwalls SCREEN_WALLS{0, SCREEN_WIDTH};

}  // namespace

void playLetterSpawned(bool firm) {
    std::unique_ptr<LetterPlay> play;
    if (firm) {
        play = std::make_unique<LetterPlay>();
        play->outline = findOutline(*appState.cornerLists.back());
    }
    appState.letterPlay.push_back(std::move(play));
}

void playLetterLeaving(std::size_t index) {
    if (index < appState.letters.size() && appState.letters[index].get() == appState.grabbedLetter) {
        appState.grabbedLetter = nullptr;
        appState.grabSpring = nullptr;
    }
}

bool grabAt(double x, double y) {
    const KORVEvector point(x, y, 0);
    for (std::size_t i = appState.letters.size(); i-- > 0;) {
        LetterPlay* play = appState.letterPlay[i].get();
        KORVEgrip grip;
        if (play == nullptr || !findGrip(*appState.cornerLists[i], point, grip)) {
            continue;
        }
        if (play->grab == nullptr) {
            // Owned by the system from now on; it adds nothing while it holds nothing.
            play->grab = new KORVEforceGrab(appState.cornerLists[i].get());
            appState.letters[i]->addForce(play->grab);
        }
        play->grab->hold(grip, point);
        appState.grabbedLetter = appState.letters[i].get();
        appState.grabSpring = play->grab;
        appState.pointer = point;
        appState.framePointer = point;
        return true;
    }
    return false;
}

void pointerMoved(double x, double y) {
    const KORVEvector point(x, y, 0);
    if (appState.grabbedLetter != nullptr && !appState.running) {
        appState.grabbedLetter->translate(point - appState.pointer);
    }
    appState.pointer = point;
}

void releaseGrab() {
    if (appState.grabSpring != nullptr) {
        appState.grabSpring->release();
    }
    appState.grabbedLetter = nullptr;
    appState.grabSpring = nullptr;
}

void playBeforeStep(double dt) {
    if (appState.grabSpring != nullptr) {
        const KORVEvector velocity =
            appState.running ? (appState.pointer - appState.framePointer) * (1.0 / dt) : KORVEvector();
        appState.grabSpring->moveTarget(appState.pointer, velocity);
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
    for (std::size_t i = 0; i < appState.letters.size(); ++i) {
        const LetterPlay* play = appState.letterPlay[i].get();
        if (play != nullptr) {
            takeIntoContactPass(*appState.letters[i], *appState.cornerLists[i], play->outline, appState.contacts);
        }
    }
    if (appState.contacts.bodyCount() > 1) {
        appState.frameContacts = appState.contacts.resolve();
    }
}
