// A fixture for the app tests: program-start application state with the test font loaded at
// size 48, put back to program-start state afterwards; and helpers to read letters' bodies.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "physics/korve_system.h"
#include "physics/korve_vector.h"

class LoadedFontTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

// The corner positions that the character's letter has before it is moved to the pen.
std::vector<KORVEvector> glyphCornersAtOrigin(char ch);

std::vector<KORVEvector> positionsOf(const KORVEsystem& system);

// Whether each letter on the screen is firm, oldest first.
std::vector<bool> firmness();

// The spin rate that best explains the particles' velocities as a rotation about their mean
// position (least squares; exact for a freshly spun body at rest).
double measuredSpin(const KORVEsystem& system);
