# The two commands of the README: `make play` and `make test`. Each installs missing Debian packages,
# configures and builds into build/, then runs.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo
ARGS ?=

FUZZ_SECONDS ?= 60
FUZZ_TARGETS ?=

.PHONY: deps configure build game check-game-build play screenshots web test test-asan bench fuzz format format-check format-content clean

deps:
	@bash scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# Only what playing needs: the program and the content its generators make (models, sounds).
game: configure
	@cmake --build $(BUILD) -j $(JOBS) --target hollowmere

# The program target alone in a fresh folder (build-game-only/) plays a level with all its content.
check-game-build: deps
	@JOBS=$(JOBS) CMAKE_FLAGS="$(CMAKE_FLAGS)" bash scripts/check-game-build.sh build-game-only

play: game
	@bash scripts/play.sh $(BUILD) $(ARGS)

# The README's pictures (docs/images/), taken by the program from a seeded bot run; see the script.
screenshots: game
	@bash scripts/screenshots.sh $(BUILD) docs/images

# The game for a browser (phones): build-web/hollowmere.html; serve the folder and open the page
# (README.md). The generators run natively (game_content), the libraries are built from Debian's source
# packages (scripts/web-deps.sh, once) and the program with emscripten, at most 4 jobs.
WEB_BUILD ?= build-web
web: deps
	@bash scripts/install-deps.sh --web
	@JOBS=$(JOBS) CMAKE_FLAGS="$(CMAKE_FLAGS)" bash scripts/web-build.sh $(BUILD) $(WEB_BUILD)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS) $(ARGS)

# Every test again under the address and undefined-behaviour sanitizers. The GL driver's own leaks are
# suppressed by library (tests/lsan.supp, also set on each test by CMake). The software renderer runs
# without its rasteriser's threads and its shader cache's writer here: the leak check at exit stops
# every thread, and the driver's threads, still running then, have crashed its thread stopper after
# every test of a drawing program had passed. That crash is rare and random, so a failed test is run
# once more: a fault the sanitizers find repeats and still fails.
ASAN_BUILD ?= build-asan
test-asan: deps
	@cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DHM_SANITIZE=ON -DHM_BUILD_BENCH=OFF >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	@cd $(ASAN_BUILD) && LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 \
		LP_NUM_THREADS=0 MESA_SHADER_CACHE_DISABLE=true \
		ctest --output-on-failure --repeat until-pass:2 -j $(JOBS) $(ARGS)

# Every loader of replaceable files under libFuzzer (clang), each for FUZZ_SECONDS; see fuzz/run.sh.
fuzz:
	@bash scripts/install-deps.sh --fuzz
	@CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHM_FUZZ=ON \
		-DHM_BUILD_BENCH=OFF >/dev/null
	@cmake --build build-fuzz -j $(JOBS) --target hm_fuzzers game_sounds humanoid_model
	@bash fuzz/run.sh build-fuzz $(FUZZ_SECONDS) $(FUZZ_TARGETS)

bench: build
	@$(BUILD)/hollowmere_bench --benchmark_min_time=0.05 $(ARGS)

# The C++ sources in the tree's own style (.clang-format); CI fails on a file that is not.
FORMAT_FILES = git ls-files '*.cpp' '*.h'
format: deps
	@$(FORMAT_FILES) | xargs clang-format -i

format-check: deps
	@$(FORMAT_FILES) | xargs clang-format --dry-run --Werror || \
		{ echo "format-check: run 'make format' to fix the files above"; exit 1; }

# Puts every content JSON file in its canonical form (content/README.md); ctest checks it.
format-content: configure
	@cmake --build $(BUILD) -j $(JOBS) --target hm_format_json
	@$(BUILD)/hm_format_json content

clean:
	@rm -rf $(BUILD) $(ASAN_BUILD) build-fuzz build-game-only $(WEB_BUILD)
