# Front door for people: `make run` plays, `make test` runs every test. Both install
# whatever is missing first (tools/setup.sh), then configure and build with all cores.
JOBS      ?= $(shell nproc)
BUILD     ?= build
TYPE      ?= RelWithDebInfo
CMAKE_GEN := $(shell command -v ninja >/dev/null 2>&1 && echo "-G Ninja")

.PHONY: setup build run test asan tsan bench format format-check clean

setup:
	@tools/setup.sh

build: setup
	cmake -S . -B $(BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=$(TYPE) $(CMAKE_ARGS)
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/tintwise $(ARGS)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) $(CTEST_ARGS)

# Sanitizer builds live in their own build trees and run the whole suite.
asan:
	$(MAKE) test BUILD=build-asan TYPE=Debug CMAKE_ARGS="-DTINTWISE_SANITIZE=address"

tsan:
	$(MAKE) test BUILD=build-tsan TYPE=Debug CMAKE_ARGS="-DTINTWISE_SANITIZE=thread"

bench: build
	@for b in $(BUILD)/bench/bench_*; do echo "== $$b"; $$b; done

# Every tracked C++ file, so new folders are never missed.
FORMAT_FILES = $(shell git ls-files '*.cpp' '*.h')

format:
	clang-format -i $(FORMAT_FILES)

format-check:
	@clang-format --dry-run --Werror $(FORMAT_FILES)

clean:
	rm -rf build build-asan build-tsan
