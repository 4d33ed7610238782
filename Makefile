# Set-up and everyday commands; CMake does the building.
#   make run    install what is missing, build, start ipconv
#   make test   install what is missing, build, run every test
BUILD_DIR ?= build
BUILD_TYPE ?= Release
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_ARGS ?=

.PHONY: all deps configure build run test clean

all: build

deps:
	@scripts/install-deps base

configure: deps
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DIPCONV_WERROR=ON \
	  -DIPCONV_TESTS=ON -DIPCONV_BENCH=ON $(CMAKE_ARGS) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	@./$(BUILD_DIR)/console/ipconv

test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD_DIR)

# Windows and packages, each in a build directory of its own:
#   make windows        cross-compile ipconv.exe with MinGW-w64
#   make test-windows   check ipconv.exe and run the dialogue cases on it
#                       under Wine, with dialogue_test from $(BUILD_DIR)
#   make package        the .deb and the Windows .zip, in $(PKG_DIR)
#   make check-package  as root: install the .deb, try it, remove it again
WIN_DIR ?= build-win
PKG_DIR ?= build-pkg
BOOST_HEADERS ?= /usr/include/boost

.PHONY: windows test-windows package check-package

# The cross build sees the host's Boost headers through a directory that
# holds nothing else (see cmake/mingw-w64-x86_64.cmake).
windows:
	@scripts/install-deps base windows
	@mkdir -p $(WIN_DIR)/boost-include
	@ln -sfn $(BOOST_HEADERS) $(WIN_DIR)/boost-include/boost
	@cmake -S . -B $(WIN_DIR) --toolchain $(CURDIR)/cmake/mingw-w64-x86_64.cmake \
	  -DCMAKE_BUILD_TYPE=Release -DIPCONV_WERROR=ON -DIPCONV_TESTS=OFF \
	  -DBoost_INCLUDE_DIR=$(abspath $(WIN_DIR))/boost-include >/dev/null
	@cmake --build $(WIN_DIR) -j $(JOBS)

test-windows: windows build
	@scripts/install-deps wine
	@cmake -S . -B $(WIN_DIR) -DIPCONV_WINE_TESTS=ON \
	  -DIPCONV_HOST_DIALOGUE_TEST=$(abspath $(BUILD_DIR))/tests/dialogue_test >/dev/null
	ctest --test-dir $(WIN_DIR) --output-on-failure

package: windows
	@scripts/install-deps base package
	@cmake -S . -B $(PKG_DIR) -DCMAKE_BUILD_TYPE=Release -DIPCONV_WERROR=ON \
	  -DIPCONV_TESTS=OFF >/dev/null
	@cmake --build $(PKG_DIR) -j $(JOBS)
	@cpack --config $(PKG_DIR)/CPackConfig.cmake -B $(abspath $(PKG_DIR))
	@cpack --config $(WIN_DIR)/CPackConfig.cmake -B $(abspath $(PKG_DIR))

check-package: package
	scripts/check-deb $(PKG_DIR) \
	  $$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' $(PKG_DIR)/CMakeCache.txt)

# Benchmarks, in a Release build of their own (`make build` only compiles
# them): the conversion micro-benchmarks, then whole runs of the executable
# on huge tokens, timed with hyperfine.
BENCH_DIR ?= build-bench
.PHONY: bench
bench:
	@scripts/install-deps base bench
	@cmake -S . -B $(BENCH_DIR) -DCMAKE_BUILD_TYPE=Release -DIPCONV_WERROR=ON \
	  -DIPCONV_TESTS=OFF -DIPCONV_BENCH=ON >/dev/null
	@cmake --build $(BENCH_DIR) -j $(JOBS) --target convert_bench ipconv
	./$(BENCH_DIR)/bench/convert_bench
	bench/whole-program $(BENCH_DIR)/console/ipconv
