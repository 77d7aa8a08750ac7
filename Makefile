# Developer entry points. CMake does the real work through CMakePresets.json.
#
#   make run         build (preset default) and open the game's window at "level0"; ARGS="--headless --trace" passes flags
#   make test        build and run every test (preset default)
#   make asan-test   the same under AddressSanitizer and UndefinedBehaviorSanitizer (preset asan)
#   make bench       build and run every benchmark program
#   make fuzz        build the libFuzzer targets (clang) and run each for FUZZ_SECONDS; FUZZ_TARGETS picks some
#   make format      clang-format over src, tests, bench and fuzz
#   make tidy        clang-tidy over src
#   make clean       remove build/
#
# Tests run under a virtual X display (xvfb-run) when no DISPLAY is set; XVFB=0 turns that off.

SHELL := /bin/bash
.SHELLFLAGS := -eu -o pipefail -c

JOBS ?= $(shell nproc 2>/dev/null || echo 2)
ARGS ?=
XVFB ?= 1
FUZZ_SECONDS ?= 60
FUZZ_TARGETS ?=
DEPS := scripts/install-deps.sh
SOURCE_DIRS := src tests bench fuzz

# configure PRESET only when its build tree is missing; afterwards the generated build re-runs cmake itself
# whenever a CMakeLists.txt or a globbed folder changes.
define configure
	@if [[ ! -f build/$(1)/CMakeCache.txt || ! -f build/$(1)/Makefile ]]; then cmake --preset $(1); fi
endef

# ctest for PRESET, under a virtual display for tests that open a window when there is no real one.
define run_tests
	@wrap=(); \
	if [[ "$(XVFB)" != 0 && -z "$${DISPLAY:-}" ]] && command -v xvfb-run >/dev/null; then \
		wrap=(xvfb-run -a -s "-screen 0 1280x720x24"); \
	fi; \
	echo "$${wrap[*]} ctest --preset $(1) -j $(JOBS)"; \
	"$${wrap[@]}" ctest --preset $(1) -j $(JOBS)
endef

.PHONY: all deps build asan-build run test asan-test bench fuzz format tidy clean

all: build

deps:
	@bash $(DEPS)

build: deps
	$(call configure,default)
	cmake --build --preset default -j $(JOBS)

asan-build: deps
	$(call configure,asan)
	cmake --build --preset asan -j $(JOBS)

run: build
	./build/default/fieldops $(ARGS)

test: build
	$(call run_tests,default)

asan-test: asan-build
	$(call run_tests,asan)

bench: build
	@shopt -s nullglob; srcs=(bench/*.cpp); \
	if (( $${#srcs[@]} == 0 )); then echo "bench: no benchmark programs in bench/"; exit 0; fi; \
	status=0; for src in "$${srcs[@]}"; do \
		name=$$(basename "$$src" .cpp); \
		echo "== $$name"; \
		./build/default/$$name || { echo "bench: $$name failed"; status=1; }; \
	done; exit $$status

# clang and its fuzzer runtime only for this target, as clang-format only for `make format`.
fuzz: deps
	@bash $(DEPS) clang libclang-rt-14-dev
	$(call configure,fuzz)
	cmake --build --preset fuzz -j $(JOBS)
	FUZZ_SECONDS=$(FUZZ_SECONDS) fuzz/run.sh build/fuzz $(FUZZ_TARGETS)

format:
	@bash $(DEPS) clang-format
	@find $(SOURCE_DIRS) -type f \( -name '*.cpp' -o -name '*.hpp' -o -name '*.h' \) -print0 2>/dev/null \
		| xargs -0 -r clang-format -i

tidy: deps
	@bash $(DEPS) clang-tidy
	$(call configure,default)
	@find src -type f -name '*.cpp' -print0 \
		| xargs -0 -r -n 4 -P $(JOBS) clang-tidy -p build/default --quiet 2>&1 \
		| { grep -v -E '^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$$' || true; }

clean:
	rm -rf build
