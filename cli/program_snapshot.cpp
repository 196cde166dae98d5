// The program's state as a trace line reports it.
#include "cli/program_snapshot.h"

#include <algorithm>

#include "app/app_state.h"
#include "physics/korve_system.h"

namespace quillmote {

namespace {

// Sets the flags of letters[index]'s body and a firm letter's frame.
void setFlags(BodySummary& body, const Letter& letter, std::size_t index) {
    body.firm = letter.isFirm();
    body.grabbed = appState.grabbedLetter == index;
    if (letter.isFirm()) {
        const KORVErigidBody& frame = letter.play->frame;
        body.frameX = frame.position.x;
        body.frameY = frame.position.y;
        body.frameAngle = frame.rotation.angle();
        body.asleep = !frame.awake;
    }
}

}  // namespace

void traceLetterOfTheProgram(Letter& letter, std::size_t index) {
    BodySummary body = summaryOf(boundParticles(letter.system->particles));
    setFlags(body, letter, index);
    letter.traced.clear();
    writeBody(letter.traced, body);
}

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
    for (const Letter& letter : appState.letters) record.play = record.play || letter.isFirm();
    record.play = record.play || appState.firmMode;
    record.contacts = appState.frameContacts;
    // The frame that refreshed the letters' points wrote their objects while it had their
    // particles at hand (through AppState::traceLetter), unless a letter has been made since.
    const bool written = appState.framesRun > 0 &&
                         std::all_of(appState.letters.begin(), appState.letters.end(),
                                     [](const Letter& letter) { return letter.tracedFrame == appState.framesRun; });
    if (written) {
        record.bodiesWritten = true;
        record.writtenBodies = appState.letters.size();
        record.writtenBody = [](std::size_t i) -> const std::string& { return appState.letters[i].traced; };
        return record;
    }
    // Summarizing walks every particle, so it is spread over the frame's threads; the flags are
    // set after, on this one.
    record.bodies.resize(appState.letters.size());
    summarizeBodies(record.bodies, record.threads,
                    [](std::size_t i) -> const KORVEparticleList& { return appState.letters[i].system->particles; });
    for (std::size_t i = 0; i < appState.letters.size(); ++i) setFlags(record.bodies[i], appState.letters[i], i);
    return record;
}

}  // namespace quillmote
