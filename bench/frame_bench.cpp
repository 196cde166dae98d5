// Benchmarks of the program at scale: whole frames (frame callback, clear, draw, flip) with 100,
// 2,000 and 10,000 letters on one thread, eight and every core, classic and firm, and of the words
// that program_bench's command clicks onto the screen, on the same frames; the physics and the
// drawing alone, each beside a minimal kernel doing the same work on plain arrays; and spawning a
// letter on an empty screen and beside 10,000 letters. At the end it prints the ratios.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/callbacks.h"
#include "app/letter_threads.h"
#include "app/letters.h"
#include "app/random.h"
#include "app/word_list.h"
#include "bench/clicked_words.h"
#include "bench/headless_program.h"
#include "framework/blitpane.h"
#include "physics/korve_force.h"
#include "physics/korve_system.h"
#include "platform/screen.h"

namespace {

constexpr double DT = 0.01;
constexpr double GRAVITY_Y = 100;
constexpr double RESTITUTION = 0.4;
// The letters fall and sink while frames are timed; they are spawned afresh this often, untimed,
// so that the same number stays on the screen.
constexpr int FRAMES_PER_SCENE = 100;
constexpr char TEXT[] = "TollivanequillMotelampsfallingletters";

using Clock = std::chrono::steady_clock;

// The milliseconds per iteration of the project's part and the minimal kernel's, and their ratio.
void setPairCounters(benchmark::State& state, Clock::duration project, Clock::duration minimal) {
    const double projectMs = std::chrono::duration<double, std::milli>(project).count();
    const double minimalMs = std::chrono::duration<double, std::milli>(minimal).count();
    const auto perIteration = benchmark::Counter::kAvgIterations;
    state.counters["project_ms"] = benchmark::Counter(projectMs, perIteration);
    state.counters["minimal_ms"] = benchmark::Counter(minimalMs, perIteration);
    state.counters["project/minimal"] = minimalMs > 0 ? projectMs / minimalMs : 0;
}

// `count` letters spread over the upper screen, each with a clicked word's random spin; then one
// frame, so that the screen points are filled.
void spawnScene(int count, bool firm) {
    clearLetters();
    appState.firmMode = firm;
    for (int i = 0; i < count; ++i) {
        appState.pen = KORVEvector((i * 37) % 560, 60 + (i * 53) % 300, 0);
        spawnLetter(TEXT[i % (sizeof TEXT - 1)], clickSpin(drawRandom()));
    }
    onFrame(nullptr);
}

bool skipWithoutFont(benchmark::State& state, const HeadlessProgram& program) {
    if (!program.ok()) {
        state.SkipWithError("Liberation Sans is not installed, or the display did not open");
        return true;
    }
    return false;
}

std::size_t particleCount() {
    std::size_t particles = 0;
    for (const Letter& letter : appState.letters) particles += letter.system->particles.size();
    return particles;
}

// A whole frame; arguments: letters, threads (0: every core; 8 for the eight-core target), firm
// (0 or 1).
void BM_Frame(benchmark::State& state) {
    HeadlessProgram program;
    if (skipWithoutFont(state, program)) return;
    const int letters = static_cast<int>(state.range(0));
    appState.threads = static_cast<std::int32_t>(state.range(1));
    const bool firm = state.range(2) != 0;
    spawnScene(letters, firm);
    int frame = 0;
    for (auto _ : state) {
        if (++frame == FRAMES_PER_SCENE) {
            state.PauseTiming();
            spawnScene(letters, firm);
            frame = 0;
            state.ResumeTiming();
        }
        program.frame();
    }
    state.counters["threads"] = frameThreads();
    state.counters["triangles"] = appState.pointCount / 3;
    state.counters["firm"] =
        static_cast<double>(std::count_if(appState.letters.begin(), appState.letters.end(),
                                          [](const Letter& letter) { return letter.isFirm(); }));
}
BENCHMARK(BM_Frame)
    ->ArgNames({"letters", "threads", "firm"})
    ->ArgsProduct({{100, 2000, 10000}, {1, 8, 0}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// The scene of program_bench's script, made as the command makes it: a first frame, the clicks
// (each dropping the next word with the next random spins), then the frames that program_bench
// does not time.
void clickScene(HeadlessProgram& program) {
    clearLetters();
    resetRandom();
    appState.wordIndex = 0;
    onFrame(nullptr);
    for (int i = 0; i < CLICKED_WORDS; ++i) {
        onMouse(program.pane(), LeftDown, clickX(i), clickY(i));
        onMouse(program.pane(), LeftUp, clickX(i), clickY(i));
    }
    for (int i = 0; i < FRAMES_BEFORE_TIMING; ++i) program.frame();
}

// A whole frame of the clicked words, the frames program_bench times; argument: threads (0: every
// core).
void BM_ClickedFrame(benchmark::State& state) {
    HeadlessProgram program;
    if (skipWithoutFont(state, program)) return;
    readWordFile(QUILLMOTE_WORD_FILE, appState.words);
    if (appState.words == nullptr || appState.words->count() == 0) {
        state.SkipWithError("the word file gave no words");
        return;
    }
    appState.threads = static_cast<std::int32_t>(state.range(0));
    clickScene(program);
    const auto letters = static_cast<double>(appState.letters.size());
    const double triangles = appState.pointCount / 3;
    int frame = 0;
    for (auto _ : state) {
        if (++frame > TIMED_FRAMES) {
            state.PauseTiming();
            clickScene(program);
            frame = 1;
            state.ResumeTiming();
        }
        program.frame();
    }
    state.counters["threads"] = frameThreads();
    state.counters["letters"] = letters;
    state.counters["triangles"] = triangles;
}
BENCHMARK(BM_ClickedFrame)
    ->ArgNames({"threads"})
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// The minimal physics kernel: the letters' particles in plain arrays, each letter's springs as
// (first, second, rest length) triples, and the letter's two distinct angle springs evaluated once
// and added at every triangle, in the order of the letter's force list; then the same
// semi-implicit Euler substeps (as many as the project's stability bound gives the letter) and
// floor bounce. It gives the project's numbers (checked below).
struct MinimalLetter {
    std::size_t first = 0;  // its first particle in the arrays
    std::size_t count = 0;
    std::size_t firstSpring = 0;
    std::size_t springCount = 0;
    int substeps = 1;  // as the project's stability bound gives them
    // The angle springs at particle 1 (first 0, last 2) and at particle 2 (first 1, last 0), when
    // the letter has them, with their rest angles.
    bool hasAngle[2] = {false, false};
    double restAngle[2] = {0, 0};
};

struct MinimalSpring {
    std::uint32_t first, second;
    double rest;
};

struct MinimalPhysics {
    std::vector<double> x, y, vx, vy, ax, ay;
    std::vector<MinimalSpring> springs;
    std::vector<MinimalLetter> letters;
    double stiffness = 5.0;
    double damping = 5.0;

    // Copies the classic letters on the screen, in their order.
    void copyFrom(const std::vector<Letter>& projectLetters) {
        *this = MinimalPhysics{};
        for (const Letter& source : projectLetters) {
            KORVEsystem* system = source.system.get();
            MinimalLetter letter;
            letter.first = x.size();
            letter.count = system->particles.size();
            letter.firstSpring = springs.size();
            const KORVEparticleStore& store = system->store;
            x.insert(x.end(), store.x.begin(), store.x.end());
            y.insert(y.end(), store.y.begin(), store.y.end());
            vx.insert(vx.end(), store.vx.begin(), store.vx.end());
            vy.insert(vy.end(), store.vy.begin(), store.vy.end());
            for (const KORVEforce* force : system->forces) {
                if (const auto* spring = dynamic_cast<const KORVEforceSpring*>(force)) {
                    springs.push_back({spring->first.index, spring->second.index, spring->restLength});
                } else if (const auto* angle = dynamic_cast<const KORVEforceAngleSpring*>(force)) {
                    const int which = angle->pivot.index == 1 ? 0 : 1;
                    letter.hasAngle[which] = true;
                    letter.restAngle[which] = angle->restAngle;
                }
            }
            letter.springCount = springs.size() - letter.firstSpring;
            letter.substeps = system->substepsFor(DT);
            letters.push_back(letter);
        }
        ax.resize(x.size());
        ay.resize(x.size());
    }

    void step() {
        for (const MinimalLetter& letter : letters) stepLetter(letter);
    }

    void stepLetter(const MinimalLetter& letter) {
        const double h = DT / letter.substeps;
        for (int i = 0; i < letter.substeps; ++i) substep(letter, h);
        double* py = y.data() + letter.first;
        double* pvy = vy.data() + letter.first;
        for (std::size_t i = 0; i < letter.count; ++i) {
            if (py[i] >= SCREEN_HEIGHT && pvy[i] > 0) pvy[i] = -(pvy[i] * RESTITUTION);
        }
    }

    void substep(const MinimalLetter& letter, double h) {
        double* px = x.data() + letter.first;
        double* py = y.data() + letter.first;
        double* pvx = vx.data() + letter.first;
        double* pvy = vy.data() + letter.first;
        double* pax = ax.data() + letter.first;
        double* pay = ay.data() + letter.first;
        for (std::size_t i = 0; i < letter.count; ++i) {
            pax[i] = 0;
            pay[i] = GRAVITY_Y;
        }
        // The two distinct angle springs, once: what each adds to its first and last particle.
        double push[2][4] = {};
        bool acts[2] = {false, false};
        const std::uint32_t ends[2][3] = {{0, 1, 2}, {1, 2, 0}};
        for (int a = 0; a < 2; ++a) {
            if (!letter.hasAngle[a]) continue;
            const std::uint32_t f = ends[a][0], p = ends[a][1], l = ends[a][2];
            KORVEvector u(px[f] - px[p], py[f] - py[p], 0);
            KORVEvector w(px[l] - px[p], py[l] - py[p], 0);
            acts[a] = u.dot(u) != 0 && w.dot(w) != 0;
            if (!acts[a]) continue;
            u.normalize();
            w.normalize();
            const double torque = (u.angleTo(w) - letter.restAngle[a]) * stiffness;
            const double s1 = torque - ((pvx[f] * -u.y + pvy[f] * u.x) + 0.0) * damping;
            const double s2 = torque - ((pvx[l] * w.y + pvy[l] * -w.x) + 0.0) * damping;
            push[a][0] = -u.y * s1;
            push[a][1] = u.x * s1;
            push[a][2] = w.y * s2;
            push[a][3] = -w.x * s2;
        }
        const MinimalSpring* spring = springs.data() + letter.firstSpring;
        for (std::size_t s = 0; s < letter.springCount; ++s) {
            const std::uint32_t i = spring[s].first, j = spring[s].second;
            const double dx = px[i] - px[j];
            const double dy = py[i] - py[j];
            const double length = std::sqrt(dx * dx + dy * dy);
            if (length != 0) {
                double f = (spring[s].rest - length) * stiffness;
                f = f - ((((pvx[i] - pvx[j]) * dx + (pvy[i] - pvy[j]) * dy) + 0.0) / length) * damping;
                const double scale = f / length;
                pax[i] += dx * scale;
                pay[i] += dy * scale;
                pax[j] -= dx * scale;
                pay[j] -= dy * scale;
            }
            // Every triangle's three springs are followed by its two angle springs.
            if (s % 3 == 2) {
                for (int a = 0; a < 2; ++a) {
                    if (!acts[a]) continue;
                    pax[ends[a][0]] += push[a][0];
                    pay[ends[a][0]] += push[a][1];
                    pax[ends[a][2]] += push[a][2];
                    pay[ends[a][2]] += push[a][3];
                }
            }
        }
        for (std::size_t i = 0; i < letter.count; ++i) {
            pvx[i] += pax[i] * h;
            pvy[i] += pay[i] * h;
            px[i] += pvx[i] * h;
            py[i] += pvy[i] * h;
        }
    }

    // Whether every particle sits where the project's letters have theirs.
    bool matches(const std::vector<Letter>& projectLetters) const {
        std::size_t k = 0;
        for (const Letter& letter : projectLetters) {
            for (const KORVEparticle p : letter.system->particles) {
                if (p.position().x != x[k] || p.position().y != y[k] || p.velocity().x != vx[k]) return false;
                ++k;
            }
        }
        return k == x.size();
    }
};

// The project's physics of a frame on one thread, as the frame callback steps them: every
// letter's step, told the letters after it to fetch ahead, and floor bounce.
void stepProjectLetters() {
    const std::size_t count = appState.letters.size();
    for (std::size_t i = 0; i < count; ++i) {
        KORVEstepAhead ahead;
        for (std::size_t k = 0; k < static_cast<std::size_t>(KORVEstepAhead::COUNT) && i + 1 + k < count; ++k) {
            ahead.systems[k] = appState.letters[i + 1 + k].system.get();
        }
        appState.letters[i].system->step(DT, ahead);
        appState.letters[i].system->bounceFloor(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
    }
}

// Physics alone, one thread: every frame the project's step of all letters and then the minimal
// kernel's, each timed on its own, so that other programs on the machine slow both alike. The
// counters give each one's milliseconds per frame and their ratio.
void BM_PhysicsAgainstMinimal(benchmark::State& state) {
    HeadlessProgram program;
    if (skipWithoutFont(state, program)) return;
    const int letters = static_cast<int>(state.range(0));
    MinimalPhysics kernel;
    spawnScene(letters, false);
    kernel.copyFrom(appState.letters);
    // The kernel's claim to do the same work: ten steps of both give the same bits.
    for (int i = 0; i < 10; ++i) {
        stepProjectLetters();
        kernel.step();
    }
    if (!kernel.matches(appState.letters)) {
        state.SkipWithError("the minimal physics kernel does not give the project's numbers");
        return;
    }
    Clock::duration project{};
    Clock::duration minimal{};
    int frame = 0;
    for (auto _ : state) {
        if (++frame == FRAMES_PER_SCENE) {
            state.PauseTiming();
            spawnScene(letters, false);
            kernel.copyFrom(appState.letters);
            frame = 0;
            state.ResumeTiming();
        }
        const Clock::time_point start = Clock::now();
        stepProjectLetters();
        const Clock::time_point middle = Clock::now();
        kernel.step();
        benchmark::DoNotOptimize(kernel.y.data());
        const Clock::time_point end = Clock::now();
        project += middle - start;
        minimal += end - middle;
    }
    setPairCounters(state, project, minimal);
    state.counters["particles"] = static_cast<double>(particleCount());
}
// Other programs on the machine make single timings noisy: every figure is the median of several.
BENCHMARK(BM_PhysicsAgainstMinimal)
    ->ArgNames({"letters"})
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The minimal fill: every triangle of the screen points filled row by row into a plain 640 by 480
// buffer, pixels whose centres lie inside (left and top edges in, right and bottom out), with
// doubles per row and no clipping beyond the screen's rows and columns.
void fillTriangleMinimal(std::vector<std::uint8_t>& pixels, const POINT* p) {
    const POINT* v[3] = {&p[0], &p[1], &p[2]};
    std::sort(v, v + 3, [](const POINT* a, const POINT* b) { return a->y < b->y; });
    const double x0 = v[0]->x, y0 = v[0]->y, x1 = v[1]->x, y1 = v[1]->y, x2 = v[2]->x, y2 = v[2]->y;
    if (y2 == y0) return;
    const long top = std::max<long>(0, static_cast<long>(std::ceil(y0 - 0.5)));
    const long bottom = std::min<long>(SCREEN_HEIGHT, static_cast<long>(std::ceil(y2 - 0.5)));
    for (long row = top; row < bottom; ++row) {
        const double centre = row + 0.5;
        const double xa = x0 + (centre - y0) * (x2 - x0) / (y2 - y0);
        const double xb =
            centre < y1 ? x0 + (centre - y0) * (x1 - x0) / (y1 - y0) : x1 + (centre - y1) * (x2 - x1) / (y2 - y1);
        const long from = std::max<long>(0, static_cast<long>(std::ceil(std::min(xa, xb) - 0.5)));
        const long to = std::min<long>(SCREEN_WIDTH, static_cast<long>(std::ceil(std::max(xa, xb) - 0.5)));
        if (from < to) std::fill(pixels.data() + row * SCREEN_WIDTH + from, pixels.data() + row * SCREEN_WIDTH + to, 0);
    }
}

// Drawing alone, one thread, filled triangles: every round the project's onDraw through the
// device context and then the minimal fill of the same triangles, each timed on its own.
void BM_DrawingAgainstMinimal(benchmark::State& state) {
    HeadlessProgram program;
    if (skipWithoutFont(state, program)) return;
    // One thread: with more, the device context draws the screen in parallel bands.
    appState.threads = 1;
    spawnScene(static_cast<int>(state.range(0)), false);
    std::vector<std::uint8_t> pixels(SCREEN_WIDTH * SCREEN_HEIGHT, 0xFF);
    HDC dc = nullptr;
    if (program.pane()->backBuffer->GetDC(&dc) != DD_OK) {
        state.SkipWithError("no device context");
        return;
    }
    Clock::duration project{};
    Clock::duration minimal{};
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        onDraw(program.pane(), dc);
        const Clock::time_point middle = Clock::now();
        for (std::int32_t k = 0; k + 2 < appState.pointCount; k += 3) {
            fillTriangleMinimal(pixels, &appState.trianglePoints[static_cast<std::size_t>(k)]);
        }
        benchmark::DoNotOptimize(pixels.data());
        const Clock::time_point end = Clock::now();
        project += middle - start;
        minimal += end - middle;
    }
    program.pane()->backBuffer->ReleaseDC(dc);
    setPairCounters(state, project, minimal);
    state.counters["triangles"] = appState.pointCount / 3;
}
BENCHMARK(BM_DrawingAgainstMinimal)
    ->ArgNames({"letters"})
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// One typed letter's spawn (no scroll) beside `present` letters; the letter is taken away again,
// untimed, as Backspace would.
void BM_Spawn(benchmark::State& state) {
    HeadlessProgram program;
    if (skipWithoutFont(state, program)) return;
    spawnScene(static_cast<int>(state.range(0)), false);
    for (auto _ : state) {
        appState.pen = KORVEvector(300, 240, 0);
        spawnLetter('g', 12.0);
        state.PauseTiming();
        removeLetter(appState.letters.size() - 1);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Spawn)
    ->ArgNames({"present"})
    ->Arg(0)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// Keeps each benchmark's time (the median when repeated) for the ratios printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            // Named without the repetition count, as the ratios below name them.
            std::string name = run.run_name.str();
            if (const std::size_t at = name.find("/repeats:"); at != std::string::npos) {
                const std::size_t end = name.find('/', at + 1);
                name.erase(at, end == std::string::npos ? std::string::npos : end - at);
            }
            if (run.run_type == Run::RT_Iteration && medians.count(name) != 0) continue;
            if (run.run_type != Run::RT_Iteration && !median) continue;
            if (median) medians[name] = true;
            times[name] = run.GetAdjustedRealTime();
            if (const auto found = run.counters.find("project/minimal"); found != run.counters.end()) {
                pairRatios[name] = found->second.value;
            }
        }
    }

    void printRatios() const {
        std::printf("\nRatios (medians when repeated):\n");
        pairRatio("physics, 2,000 letters, one thread: project / minimal", "BM_PhysicsAgainstMinimal/letters:2000");
        pairRatio("drawing, 2,000 letters, filled: project / minimal", "BM_DrawingAgainstMinimal/letters:2000");
        ratio("spawn: beside 10,000 letters / on an empty screen", "BM_Spawn/present:10000", "BM_Spawn/present:0");
        ratio("clicked words: speed-up of every core over one thread",
              "BM_ClickedFrame/threads:1/process_time/real_time", "BM_ClickedFrame/threads:0/process_time/real_time");
        for (const char* letters : {"100", "2000", "10000"}) {
            for (const char* firm : {"0", "1"}) {
                const std::string base = std::string("BM_Frame/letters:") + letters;
                for (const char* threads : {"8", "0"}) {
                    ratio(base + " firm:" + firm + ": speed-up of " +
                              (threads[0] == '0' ? std::string("every core") : std::string(threads) + " threads") +
                              " over one thread",
                          base + "/threads:1/firm:" + firm + "/process_time/real_time",
                          base + "/threads:" + threads + "/firm:" + firm + "/process_time/real_time");
                }
            }
        }
    }

private:
    void ratio(const std::string& what, const std::string& numerator, const std::string& denominator) const {
        const auto top = times.find(numerator);
        const auto bottom = times.find(denominator);
        if (top == times.end() || bottom == times.end() || bottom->second <= 0) return;
        std::printf("  %-72s %6.2f\n", what.c_str(), top->second / bottom->second);
    }

    void pairRatio(const std::string& what, const std::string& name) const {
        const auto found = pairRatios.find(name);
        if (found != pairRatios.end()) std::printf("  %-72s %6.2f\n", what.c_str(), found->second);
    }

    std::map<std::string, double> times;
    std::map<std::string, double> pairRatios;
    std::map<std::string, bool> medians;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    std::printf("processor cores: %d\n", poolThreads());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    benchmark::Shutdown();
    return 0;
}
