# Front door for people: `make run` plays, `make test` runs every test. Both install
# whatever is missing first (tools/setup.sh), then configure and build with all cores.
JOBS      ?= $(shell nproc)
BUILD     ?= build
MAIN_TYPE := RelWithDebInfo
TYPE      ?= $(MAIN_TYPE)
CMAKE_GEN := $(shell command -v ninja >/dev/null 2>&1 && echo "-G Ninja")
# Warnings are errors in the project's own CI (which sets CI=true); elsewhere a warning new to
# some compiler or build type stays a warning.
WERROR    ?= $(if $(filter true,$(CI)),ON,OFF)
# Empty: CMake's default compiler (g++ here); clang or gcc: that one, in a tree of its own.
COMPILER  ?=
# Empty, address (address+undefined) or thread.
SANITIZE  ?=
# A build tree whose data folder this tree uses instead of baking its own (the slow part of a
# fresh build). Empty: this tree makes its own.
DATA_FROM ?=

ifeq ($(COMPILER),clang)
  COMPILER_ARGS := -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
else ifeq ($(COMPILER),gcc)
  COMPILER_ARGS := -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++
else ifneq ($(COMPILER),)
  $(error COMPILER is empty, clang or gcc, not '$(COMPILER)')
endif
ifneq ($(DATA_FROM),)
  DATA_ARGS := -DTINTWISE_BUILD_CONTENT=OFF -DTINTWISE_DATA_DIR=$(abspath $(DATA_FROM))/data
endif

.PHONY: setup build content run test package asan tsan bench fuzz format format-check clean web web-serve web-test bench-web

setup:
	@tools/setup.sh $(filter clang,$(COMPILER))

build: setup
	$(if $(DATA_FROM),$(MAKE) --no-print-directory content BUILD=$(DATA_FROM) TYPE=$(MAIN_TYPE) COMPILER= SANITIZE= \
	  DATA_FROM= CMAKE_ARGS=)
	cmake -S . -B $(BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=$(TYPE) -DTINTWISE_WERROR=$(WERROR) \
	  -DTINTWISE_SANITIZE=$(SANITIZE) $(COMPILER_ARGS) $(DATA_ARGS) $(CMAKE_ARGS)
	cmake --build $(BUILD) -j $(JOBS)

# Only the data folder (and the tools that bake it); a new tree is configured as `make build` would.
content: setup
	cmake -S . -B $(BUILD) $(if $(wildcard $(BUILD)/CMakeCache.txt),,$(CMAKE_GEN) \
	  -DCMAKE_BUILD_TYPE=$(TYPE) -DTINTWISE_WERROR=$(WERROR)) -DTINTWISE_BUILD_CONTENT=ON
	cmake --build $(BUILD) -j $(JOBS) --target content

run: build
	$(BUILD)/tintwise $(ARGS)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) $(CTEST_ARGS)

# The Debian package of the tree (CPack): $(BUILD)/package/tintwise_<version>_<arch>.deb.
package: build
	@tools/setup.sh package
	cmake --build $(BUILD) --target package

# Sanitizer builds live in their own build trees, run the whole suite and share the main tree's
# data folder. COMPILER=clang works here too. The address tree is a Debug build (so a Debug build
# is checked on every run); the thread tree is optimised, as its instrumentation is slow enough.
asan:
	$(MAKE) test BUILD=build-asan TYPE=Debug SANITIZE=address DATA_FROM=build

tsan:
	$(MAKE) test BUILD=build-tsan TYPE=RelWithDebInfo SANITIZE=thread DATA_FROM=build

# The libFuzzer targets of tests/fuzz (clang) in build-fuzz, each run for FUZZ_SECONDS.
FUZZ_SECONDS ?= 60
fuzz:
	@tools/setup.sh fuzz
	JOBS=$(JOBS) tools/fuzz.sh build
	@for t in level_file remote_config asset_package; do tools/fuzz.sh run $$t $(FUZZ_SECONDS); done

# bench_idle also runs the browser's throttled figures (bench/web_phone.mjs) when the web tree
# is built.
bench: build
	@for b in $(BUILD)/bench/bench_*; do echo "== $$b"; \
	  TINTWISE_WEB_BUILD=$(if $(wildcard $(WEB_BUILD)/tintwise.wasm),$(abspath $(WEB_BUILD))) $$b; done

# The game in a browser (docs/engine.md, The web build): build-web/ is a folder any static web server can serve.
# Debian's emscripten compiles it; the C libraries are built once from Debian's source packages
# into a cache outside the tree (tools/web/libs.sh). Its data folder is the desktop tree's
# (WEB_DATA, baked first by `make content` when it is not there); its icon tool draws the page's
# home screen icons.
WEB_BUILD ?= build-web
WEB_PORT  ?= 8080
WEB_DATA  ?= $(BUILD)/data
WEB_ENV   := NODE_PATH=/usr/share/nodejs
web:
	@tools/setup.sh web
	$(if $(wildcard $(WEB_DATA)/game_data_pretty.json),,$(MAKE) --no-print-directory content)
	$(if $(wildcard $(BUILD)/CMakeCache.txt),,cmake -S . -B $(BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=$(TYPE) \
	  -DTINTWISE_WERROR=$(WERROR))
	cmake --build $(BUILD) --target tintwise_icon_png
	JOBS=$(JOBS) tools/web/libs.sh $(WEB_BUILD)/deps
	$(WEB_ENV) emcmake cmake -S . -B $(WEB_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release \
	  -DTINTWISE_WERROR=$(WERROR) -DTINTWISE_BUILD_CONTENT=OFF -DTINTWISE_DATA_DIR=$(abspath $(WEB_DATA)) \
	  -DTINTWISE_WEB_DEPS=$(abspath $(WEB_BUILD))/deps \
	  -DTINTWISE_ICON_TOOL=$(abspath $(BUILD))/packaging/tintwise_icon_png
	$(WEB_ENV) cmake --build $(WEB_BUILD) -j $(JOBS)

web-serve: web
	web/serve.py $(WEB_BUILD) --port $(WEB_PORT)

# The browser test (web/test/play.mjs): Debian's chromium, headless, plays the page.
web-test: web
	cd web/test && npm ci --no-audit --no-fund --loglevel=error
	ctest --test-dir $(WEB_BUILD) --output-on-failure

# The page beside the desktop binary: bytes, start-up times and frame times (bench/web_page.mjs),
# then the page on a phone-class CPU (bench/web_phone.mjs), then as an installed app on a phone's
# viewport (bench/web_app.mjs).
bench-web: web build
	cd web/test && npm ci --no-audit --no-fund --loglevel=error
	node bench/web_page.mjs $(WEB_BUILD) $(BUILD)/tintwise $(abspath $(WEB_DATA))
	node bench/web_phone.mjs $(WEB_BUILD)
	node bench/web_app.mjs $(WEB_BUILD)

# Every tracked C++ file, so new folders are never missed.
FORMAT_FILES = $(shell git ls-files '*.cpp' '*.h')

format:
	@tools/setup.sh format
	clang-format -i $(FORMAT_FILES)

format-check:
	@tools/setup.sh format
	@clang-format --dry-run --Werror $(FORMAT_FILES)

clean:
	rm -rf build build-asan build-tsan build-release build-fuzz build-web
