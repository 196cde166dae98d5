// Tests of the trace lines: the keys in their order, numbers that read back exactly, and the body
// and ink summaries they are made from.
#include "cli/trace_output.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "physics/korve_particle.h"

namespace {

using quillmote::BodySummary;
using quillmote::TraceRecord;

TEST(TraceLineTest, KeysComeInTheirOrderWithExactNumbers) {
    TraceRecord record;
    record.frame = 12;
    record.letters = 2;
    record.points = 96;
    record.penX = 93.5;
    record.penY = 240;
    record.typingSpin = 12.0 * 10.0 / 11.0;
    record.fontSize = 48;
    record.running = true;
    record.outline = false;
    record.wordIndex = 3;
    record.ink = 4321;
    record.bodies.push_back(BodySummary{48, 10.25, -0.1, 1, 2, 3e20, 4});
    record.bodies.push_back(BodySummary{3, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(quillmote::formatTraceLine(record),
              "{\"frame\":12,\"letters\":2,\"points\":96,\"pen\":[93.5,240],\"typingSpin\":10.909090909090908,"
              "\"fontSize\":48,\"running\":true,\"outline\":false,\"wordIndex\":3,\"ink\":4321,"
              "\"bodies\":[{\"particles\":48,\"cx\":10.25,\"cy\":-0.1,\"minX\":1,\"minY\":2,\"maxX\":3e+20,\"maxY\":4},"
              "{\"particles\":3,\"cx\":0,\"cy\":0,\"minX\":0,\"minY\":0,\"maxX\":0,\"maxY\":0}]}\n");
}

// Written only when true, so that a run of classic letters traces as it did before firm ones.
TEST(TraceLineTest, FirmFlagsFollowTheOutlineFlagAndEachBodysBox) {
    TraceRecord record;
    record.firm = true;
    record.bodies.push_back(BodySummary{3, 0, 0, 0, 0, 0, 0, true});
    record.bodies.push_back(BodySummary{3, 0, 0, 0, 0, 0, 0, false});
    const std::string line = quillmote::formatTraceLine(record);
    EXPECT_NE(line.find("\"outline\":false,\"firm\":true,\"wordIndex\":0,"), std::string::npos) << line;
    EXPECT_NE(line.find("\"maxY\":0,\"firm\":true},{\"particles\":3,"), std::string::npos) << line;
    EXPECT_NE(line.find("\"maxY\":0}]}\n"), std::string::npos) << line;
    record.firm = false;
    EXPECT_EQ(quillmote::formatTraceLine(record).find("\"firm\":true,"), std::string::npos);
}

TEST(TraceLineTest, NumbersThatAreNotFiniteAreNull) {
    TraceRecord record;
    record.penX = std::nan("");
    record.typingSpin = HUGE_VAL;
    record.bodies.push_back(BodySummary{0, std::nan(""), 1, 1, 1, 1, -HUGE_VAL});
    const std::string line = quillmote::formatTraceLine(record);
    EXPECT_NE(line.find("\"pen\":[null,0]"), std::string::npos) << line;
    EXPECT_NE(line.find("\"typingSpin\":null"), std::string::npos) << line;
    EXPECT_NE(line.find("\"cx\":null"), std::string::npos) << line;
    EXPECT_NE(line.find("\"maxY\":null}"), std::string::npos) << line;
    EXPECT_NE(line.find("\"running\":false,\"outline\":false"), std::string::npos) << line;
    EXPECT_NE(line.find("\"bodies\":[{"), std::string::npos) << line;
}

TEST(TraceLineTest, NoLettersGiveAnEmptyBodyList) {
    EXPECT_NE(quillmote::formatTraceLine(TraceRecord{}).find("\"bodies\":[]}\n"), std::string::npos);
}

TEST(BodySummaryTest, MeanAndBoundsOfTheParticlePositions) {
    std::vector<std::unique_ptr<KORVEparticle>> owned;
    KORVEparticleList particles;
    for (const auto& [x, y] : {std::pair<double, double>{10, 20}, {-2, 5}, {4, 41}}) {
        owned.push_back(std::make_unique<KORVEparticle>(KORVEvector(x, y), 1.0));
        particles.push_back(owned.back().get());
    }
    const BodySummary body = quillmote::summarizeBody(particles);
    EXPECT_EQ(body.particles, 3u);
    EXPECT_DOUBLE_EQ(body.cx, 4.0);
    EXPECT_DOUBLE_EQ(body.cy, 22.0);
    EXPECT_EQ(body.minX, -2);
    EXPECT_EQ(body.maxX, 10);
    EXPECT_EQ(body.minY, 5);
    EXPECT_EQ(body.maxY, 41);
}

TEST(BodySummaryTest, ABodyWithoutParticlesHasNoPosition) {
    const BodySummary body = quillmote::summarizeBody({});
    EXPECT_EQ(body.particles, 0u);
    EXPECT_TRUE(std::isnan(body.cx));
    EXPECT_TRUE(std::isnan(body.maxY));
}

TEST(InkTest, CountsEveryPixelThatIsNotTheBackground) {
    platform::Frame frame;
    frame.width = 4;
    frame.height = 2;
    frame.pixels = {0xFF, 0x00, 0xFF, 0x01, 0xFE, 0xFF, 0xFF, 0x00};
    EXPECT_EQ(quillmote::countInk(frame), 4u);
}

}  // namespace
