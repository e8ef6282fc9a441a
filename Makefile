# Entry points: make demo (the main job: the demo web app in the page host), make test (every
# test under ASan and UBSan, and the page host's tests from the optimised build).
JOBS ?= $(shell nproc)
BUILD ?= build
CMAKE_GEN = cmake -S . -G "Unix Makefiles"

# intercept_tls_get_addr=0: the sanitizer runtime of GCC up to 13 takes the two words before a
# dynamic TLS block (the shipped object's thread_locals) for a header when the block happens to
# start 16 bytes into a page, and the leak check at exit then crashes; leaks are still checked.
export ASAN_OPTIONS ?= detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1:intercept_tls_get_addr=0
export UBSAN_OPTIONS ?= halt_on_error=1:print_stacktrace=1
export TSAN_OPTIONS ?= halt_on_error=1:second_deadlock_stack=1

.PHONY: setup demo test test-tsan format-check format layout32 fuzz-smoke bench test-armhf clean

setup:
	./scripts/setup.sh

# The optimised build of the page host: the plugins' fixed paths lie below its fixed-paths
# directory, which each page-host run points at the run's own directory.
RELEASE_CONFIG = -B $(BUILD)/release -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DFENNICK_FIXED_PATH_PREFIX=$(abspath $(BUILD))/release/fixed-paths

# Builds only what the demo runs (the shipped object, the example module, the page host), its
# lines in $(BUILD)/release/demo-build.log, then prints the demo's transcript.
demo: setup
	./scripts/demo-build.sh $(BUILD)/release $(JOBS) -G "Unix Makefiles" $(RELEASE_CONFIG)
	./scripts/demo.sh $(BUILD)/release

# The page host's tests run the engine's own web process, which is not built with the
# sanitizers: they run from the optimised build, under one virtual display.
test: setup
	$(CMAKE_GEN) -B $(BUILD)/asan -DCMAKE_BUILD_TYPE=Debug -DFENNICK_SANITIZE=address,undefined -DFENNICK_BENCH=OFF \
	  -DFENNICK_FIXED_PATH_PREFIX=$(abspath $(BUILD))/asan/fixed-paths
	cmake --build $(BUILD)/asan -j $(JOBS)
	cd $(BUILD)/asan && ctest --output-on-failure -j $(JOBS)
	$(CMAKE_GEN) $(RELEASE_CONFIG)
	cmake --build $(BUILD)/release -j $(JOBS)
	./scripts/with-display.sh ctest --test-dir $(BUILD)/release --output-on-failure -j $(JOBS) -L pagehost

test-tsan: setup
	$(CMAKE_GEN) -B $(BUILD)/tsan -DCMAKE_BUILD_TYPE=Debug -DFENNICK_SANITIZE=thread -DFENNICK_BENCH=OFF \
	  -DFENNICK_FIXED_PATH_PREFIX=$(abspath $(BUILD))/tsan/fixed-paths
	cmake --build $(BUILD)/tsan -j $(JOBS)
	cd $(BUILD)/tsan && ctest --output-on-failure -j $(JOBS) -L threaded

format-check: setup
	./scripts/format.sh --check

format:
	./scripts/format.sh

layout32: setup
	./scripts/layout32.sh

fuzz-smoke: setup
	./scripts/fuzz-smoke.sh

test-armhf: setup
	./scripts/setup-armhf.sh
	BUILD=$(BUILD) JOBS=$(JOBS) ./scripts/test-armhf.sh

bench: setup
	$(CMAKE_GEN) -B $(BUILD)/bench -DCMAKE_BUILD_TYPE=Release -DFENNICK_WERROR=OFF \
	  -DFENNICK_FIXED_PATH_PREFIX=$(abspath $(BUILD))/bench/fixed-paths
	cmake --build $(BUILD)/bench -j $(JOBS)
	./scripts/bench.sh $(BUILD)/bench

clean:
	rm -rf $(BUILD)
