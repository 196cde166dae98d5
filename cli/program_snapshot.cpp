// The program's state as a trace line reports it.
#include "cli/program_snapshot.h"

#include <algorithm>

#include "app/app_state.h"
#include "physics/korve_system.h"

namespace quillmote {

TraceRecord snapshotOfTheProgram() {
    TraceRecord record;
    // Letters dropped because they can never appear are counted as the frame would have counted them.
    record.letters = appState.letters.size() + appState.unseen.count();
    record.points = appState.unseen.pointCountWithDropped(appState.pointCount);
    record.penX = appState.pen.x;
    record.penY = appState.pen.y;
    record.typingSpin = appState.typingSpin;
    record.fontSize = appState.fontSize;
    record.running = appState.running;
    record.outline = appState.outlineMode;
    record.firm = appState.firmMode;
    record.wordIndex = appState.wordIndex;
    record.threads = appState.threads;
    // The frame that refreshed the letters' points bounded their particles while it had them at
    // hand (with boundLetters set). Should a letter not have been bounded since then, every
    // particle is walked here, spread over the frame's threads. The flags are set after, on this
    // thread.
    record.bodies.resize(appState.letters.size());
    const bool bounded = appState.framesRun > 0 &&
                         std::all_of(appState.letters.begin(), appState.letters.end(), [](const Letter& letter) {
                             return letter.boundsFrame == appState.framesRun;
                         });
    if (bounded) {
        for (std::size_t i = 0; i < appState.letters.size(); ++i) record.bodies[i] = summaryOf(appState.letters[i].bounds);
    } else {
        summarizeBodies(record.bodies, record.threads, [](std::size_t i) -> const KORVEparticleList& {
            return appState.letters[i].system->particles;
        });
    }
    for (std::size_t i = 0; i < appState.letters.size(); ++i) {
        const Letter& letter = appState.letters[i];
        BodySummary& body = record.bodies[i];
        body.firm = letter.isFirm();
        body.grabbed = appState.grabbedLetter == i;
        if (letter.isFirm()) {
            const KORVErigidBody& frame = letter.play->frame;
            body.frameX = frame.position.x;
            body.frameY = frame.position.y;
            body.frameAngle = frame.rotation.angle();
            body.asleep = !frame.awake;
        }
        record.play = record.play || letter.isFirm();
    }
    record.play = record.play || appState.firmMode;
    record.contacts = appState.frameContacts;
    return record;
}

}  // namespace quillmote
