// Tests of the trace lines: the keys in their order, numbers that read back exactly, and the body
// and ink summaries they are made from.
#include "cli/trace_output.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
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

// Written only when true, so that a run of classic letters traces as it did before firm ones; a
// firm body carries its frame, and is marked while it sleeps.
TEST(TraceLineTest, FirmFlagsFollowTheOutlineFlagAndEachBodysBox) {
    TraceRecord record;
    record.firm = true;
    BodySummary firm{3, 0, 0, 0, 0, 0, 0, true};
    firm.frameX = 12.5;
    firm.frameY = 470;
    firm.frameAngle = -0.25;
    record.bodies.push_back(firm);
    record.bodies.push_back(BodySummary{3, 0, 0, 0, 0, 0, 0, false});
    firm.asleep = true;
    record.bodies.push_back(firm);
    const std::string line = quillmote::formatTraceLine(record);
    EXPECT_NE(line.find("\"outline\":false,\"firm\":true,\"wordIndex\":0,"), std::string::npos) << line;
    EXPECT_NE(line.find("\"maxY\":0,\"firm\":true,\"frame\":[12.5,470,-0.25]},{\"particles\":3,"), std::string::npos)
        << line;
    EXPECT_NE(line.find("\"maxY\":0},{\"particles\":3,"), std::string::npos) << line;
    EXPECT_NE(line.find("\"frame\":[12.5,470,-0.25],\"asleep\":true}]}\n"), std::string::npos) << line;
    record.firm = false;
    EXPECT_EQ(quillmote::formatTraceLine(record).find("\"firm\":true,\"wordIndex\""), std::string::npos);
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
    KORVEparticleStore store;
    KORVEparticleList particles;
    for (const auto& [x, y] : {std::pair<double, double>{10, 20}, {-2, 5}, {4, 41}}) {
        particles.push_back(store.add(KORVEvector(x, y), 1.0));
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

// A frame of many letters, summarized and formatted on one thread and on several: every run of
// bodies in its place, with the commas between runs, and each summary that of its own letter.
TEST(ManyBodiesTest, EveryThreadCountGivesTheSameSummariesAndBytes) {
    constexpr std::size_t LETTERS = 3001;  // enough for 8 threads and a short last run
    KORVEparticleStore store;
    std::vector<KORVEparticleList> letters(LETTERS);
    for (std::size_t i = 0; i < LETTERS; ++i) {
        // Every 97th letter has no particles, so its summary holds no numbers.
        for (std::size_t k = 0; k < (i % 97 == 0 ? 0 : 1 + i % 23); ++k) {
            const double x = static_cast<double>(i) * 0.37 + static_cast<double>(k) / 3.0;
            const double y = static_cast<double>(i % 41) - static_cast<double>(k) * 1.7;
            letters[i].push_back(store.add(KORVEvector(x, y), 1.0));
        }
    }
    auto traceLine = [&](int threads) {
        TraceRecord record;
        record.letters = LETTERS;
        record.threads = threads;
        record.bodies.resize(LETTERS);
        quillmote::summarizeBodies(record.bodies, threads,
                                   [&](std::size_t i) -> const KORVEparticleList& { return letters[i]; });
        for (std::size_t i = 0; i < LETTERS; ++i) {
            record.bodies[i].firm = i % 5 == 0;
            record.bodies[i].grabbed = i == 1500;
        }
        return quillmote::formatTraceLine(record);
    };
    std::string oneByOne = "{\"frame\":0,\"letters\":3001,\"points\":0,\"pen\":[0,0],\"typingSpin\":0,\"fontSize\":0,"
                           "\"running\":false,\"outline\":false,\"wordIndex\":0,\"ink\":0,\"bodies\":[";
    for (std::size_t i = 0; i < LETTERS; ++i) {
        TraceRecord single;
        single.bodies.push_back(quillmote::summarizeBody(letters[i]));
        single.bodies.back().firm = i % 5 == 0;
        single.bodies.back().grabbed = i == 1500;
        const std::string line = quillmote::formatTraceLine(single);
        const std::size_t begin = line.find("\"bodies\":[") + 10;
        oneByOne += (i > 0 ? "," : "") + line.substr(begin, line.size() - 3 - begin);
    }
    oneByOne += "]}\n";
    // The same bodies as the frame writes them, one object a letter, copied into the line in place.
    static std::vector<std::string> written;
    written.assign(LETTERS, std::string());
    for (std::size_t i = 0; i < LETTERS; ++i) {
        BodySummary body = quillmote::summarizeBody(letters[i]);
        body.firm = i % 5 == 0;
        body.grabbed = i == 1500;
        quillmote::writeBody(written[i], body);
    }
    auto writtenLine = [&](int threads) {
        TraceRecord record;
        record.letters = LETTERS;
        record.threads = threads;
        record.bodiesWritten = true;
        record.writtenBodies = LETTERS;
        record.writtenBody = [](std::size_t i) -> const std::string& { return written[i]; };
        // Into a line that held a longer one before: the room is reused, the old bytes go.
        std::string line(oneByOne.size() + 100, 'x');
        quillmote::formatTraceLine(record, line);
        return line;
    };
    for (int threads : {1, 2, 3, 8, 15}) {
        EXPECT_TRUE(traceLine(threads) == oneByOne) << threads << " threads";
        EXPECT_TRUE(writtenLine(threads) == oneByOne) << threads << " threads, bodies written by the frame";
    }
}

// A trace line takes the threads its bodies pay for, summarized or already written, and never
// more than the record allows: a frame of a few letters counts its ink on its own thread.
TEST(TraceThreadsTest, FollowTheBodiesOfTheLine) {
    struct Case {
        std::size_t bodies;
        bool written;
        int allowed;
        int expected;
    };
    const Case cases[] = {
        {0, false, 15, 1},
        {quillmote::TRACE_BODIES_PER_THREAD - 1, false, 15, 1},
        {3 * quillmote::TRACE_BODIES_PER_THREAD, false, 15, 3},
        {3 * quillmote::TRACE_BODIES_PER_THREAD, true, 15, 3},
        {100 * quillmote::TRACE_BODIES_PER_THREAD, true, 8, 8},
        {100 * quillmote::TRACE_BODIES_PER_THREAD, false, 1, 1},
    };
    for (const Case& c : cases) {
        quillmote::TraceRecord record;
        record.threads = c.allowed;
        if (c.written) {
            record.bodiesWritten = true;
            record.writtenBodies = c.bodies;
        } else {
            record.bodies.resize(c.bodies);
        }
        EXPECT_EQ(quillmote::traceThreadsOf(record), c.expected) << c.bodies << " bodies, written " << c.written;
    }
}

TEST(InkTest, CountsEveryPixelThatIsNotTheBackground) {
    platform::Frame frame;
    frame.width = 4;
    frame.height = 2;
    frame.pixels = {0xFF, 0x00, 0xFF, 0x01, 0xFE, 0xFF, 0xFF, 0x00};
    EXPECT_EQ(quillmote::countInk(frame), 4u);
}

// Whole screens, counted eight pixels at a time: every value of a pixel (0x7F and 0xFE beside the
// background among them), all ink or none, and a size that leaves pixels past the last whole word,
// on one thread and in runs on several.
TEST(InkTest, CountsWholeScreensOfEveryPixelValue) {
    std::mt19937 random(20261219);
    for (const std::size_t size : {std::size_t{640 * 480}, std::size_t{640 * 480 + 5}}) {
        for (const int inkShare : {0, 1, 50, 100}) {
            platform::Frame frame;
            frame.pixels.resize(size);
            for (BYTE& pixel : frame.pixels) {
                const std::uint32_t drawn = random();
                pixel = static_cast<int>(drawn % 100) < inkShare ? static_cast<BYTE>((drawn >> 8) % 255) : 0xFF;
            }
            const auto expected = static_cast<std::uint64_t>(
                std::count_if(frame.pixels.begin(), frame.pixels.end(), [](BYTE pixel) { return pixel != 0xFF; }));
            for (const int threads : {1, 2, 8, 15}) {
                EXPECT_EQ(quillmote::countInk(frame, threads), expected)
                    << size << " pixels, " << inkShare << "% ink, " << threads << " threads";
            }
        }
    }
}

}  // namespace
