# Front door: `make run` and `make test` install what they need, build and go.
BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
# Warnings are errors when CI is set (.ci/run sets it), in every build tree.
WERROR     := $(if $(CI),ON,OFF)
CMAKE_ARGS ?=

FUZZ_BUILD   ?= build-fuzz
FUZZ_SECONDS ?= 60
SOAK_FRAMES  ?= 200000

.PHONY: all deps configure configure-asan build build-asan test test-asan run demo bench fuzz soak clean

all: build

deps:
	scripts/install-deps

configure: deps
	cmake -S . -B $(BUILD) -DQUILLMOTE_WERROR=$(WERROR) $(CMAKE_ARGS)

configure-asan: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DQUILLMOTE_SANITIZE=ON -DQUILLMOTE_WERROR=$(WERROR) $(CMAKE_ARGS)

# Everything: the program, the tests and the tools they use.
build: configure
	cmake --build $(BUILD) -j $(JOBS)

build-asan: configure-asan
	cmake --build $(ASAN_BUILD) -j $(JOBS)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

test-asan: build-asan
	ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)

# Starts quillMote from the repository's folder, where it finds the word file and the font;
# `make run ARGS=--windowed` passes options on. It builds the program only, not the tests.
run: configure
	cmake --build $(BUILD) -j $(JOBS) --target quillmote
	cd $(CURDIR) && $(BUILD)/cli/quillmote $(ARGS)

# Renders the demo script (1000 ticks) headless into an animated GIF and says where it is; and the
# same scene at tick 900 in both views, the designed 640x480 picture and the crisp view at twice
# its size, for the README's before and after.
demo: configure
	cmake --build $(BUILD) -j $(JOBS) --target quillmote
	$(BUILD)/cli/quillmote --headless --frames 1000 --script data/demo.script --gif $(BUILD)/demo.gif
	$(BUILD)/cli/quillmote --headless --frames 900 --script data/demo.script --png $(BUILD)/demo-pixels.png
	$(BUILD)/cli/quillmote --headless --frames 900 --script data/demo.script --smooth --scale 2 --png $(BUILD)/demo-crisp.png
	@echo "demo: the animation is in $$(realpath $(BUILD)/demo.gif)"
	@echo "demo: the same scene in both views: $$(realpath $(BUILD)/demo-pixels.png) and $$(realpath $(BUILD)/demo-crisp.png)"

# Benchmarks build in Release into their own tree, without the tests; every *_bench executable
# runs in turn.
bench: deps
	cmake -S . -B build-bench -DQUILLMOTE_BENCH=ON -DQUILLMOTE_TESTS=OFF -DCMAKE_BUILD_TYPE=Release \
	  -DQUILLMOTE_WERROR=$(WERROR) $(CMAKE_ARGS)
	cmake --build build-bench -j $(JOBS)
	set -e; for b in build-bench/bench/*_bench; do echo "== $$b"; $$b; done

# libFuzzer targets built with clang, AddressSanitizer and UndefinedBehaviorSanitizer into their own
# tree, without the tests; each runs FUZZ_SECONDS (60 by default) from the seed corpus in
# tests/fuzz/corpus/.
fuzz: deps
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLMOTE_FUZZ=ON -DQUILLMOTE_TESTS=OFF \
	  -DQUILLMOTE_WERROR=$(WERROR) $(CMAKE_ARGS)
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target script_fuzz words_fuzz font_fuzz program_fuzz
	scripts/run-fuzz $(FUZZ_BUILD) $(FUZZ_SECONDS)

# SOAK_FRAMES (200,000 by default) frames of the whole program headless under a script that keeps
# every command busy: in the Release-like build with its resident memory watched, and in the
# sanitizer build, where any report fails it.
soak: configure configure-asan
	cmake --build $(BUILD) -j $(JOBS) --target quillmote_soak
	cmake --build $(ASAN_BUILD) -j $(JOBS) --target quillmote_soak
	$(BUILD)/tests/soak/quillmote_soak $(SOAK_FRAMES)
	$(ASAN_BUILD)/tests/soak/quillmote_soak $(SOAK_FRAMES) --no-memory

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) build-bench $(FUZZ_BUILD)
