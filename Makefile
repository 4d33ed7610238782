# Set-up and everyday commands; CMake does the building.
#   make run      install what is missing, build, start ipconv
#   make test     install what is missing, build, run every test
#   make install  build ipconv and put it, its manual page and its bash
#                 completion under PREFIX (/usr/local; as root there)
BUILD_DIR ?= build
BUILD_TYPE ?= Release
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_ARGS ?=

.PHONY: all deps configure build run test clean install
.PHONY: sanitize fuzz lint

# CMake's own Makefiles, which `cmake --build` runs, need not announce every
# directory they enter.
MAKEFLAGS += --no-print-directory

all: build

# The tests' packages, Dask's for the test on a real cluster among them
# (about 20 small Python packages, some 20 s the first time).
deps:
	@scripts/install-deps base dask

# The tests, without the benchmarks: those are built and run by `make bench`
# (and CI) in a directory of their own, and need Google Benchmark.
configure: deps
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DIPCONV_WERROR=ON \
	  -DIPCONV_TESTS=ON -DIPCONV_BENCH=OFF $(CMAKE_ARGS) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

# Running needs only the program, so a first `make run` configures without
# the tests and benchmarks and so without GoogleTest and Google Benchmark;
# `make test` turns the tests on later in the same directory. A
# configuration already there is kept as it is, and only ipconv is built.
# Standard output is the dialogue's alone: what installing and building
# say, their progress included, goes to standard error.
run:
	@scripts/install-deps program >&2
	@test -f $(BUILD_DIR)/CMakeCache.txt || cmake -S . -B $(BUILD_DIR) \
	  -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DIPCONV_WERROR=ON -DIPCONV_TESTS=OFF -DIPCONV_BENCH=OFF \
	  $(CMAKE_ARGS) >/dev/null
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target ipconv >&2
	@./$(BUILD_DIR)/console/ipconv

test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

# CMake's install rules, as the .deb has them but under PREFIX, from the
# build directory that `make run` or `make test` made (configured here as
# `make run` does when there is none). The files put in place are listed
# in $(BUILD_DIR)/install_manifest.txt, for removing them again.
PREFIX ?= /usr/local
install:
	@scripts/install-deps program >&2
	@test -f $(BUILD_DIR)/CMakeCache.txt || cmake -S . -B $(BUILD_DIR) \
	  -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DIPCONV_WERROR=ON -DIPCONV_TESTS=OFF -DIPCONV_BENCH=OFF \
	  $(CMAKE_ARGS) >/dev/null
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target ipconv
	cmake --install $(BUILD_DIR) --prefix $(PREFIX) --strip

clean:
	rm -rf $(BUILD_DIR)

# Windows and packages, each in a build directory of its own:
#   make windows        cross-compile ipconv.exe with MinGW-w64
#   make test-windows   check ipconv.exe and run the dialogue cases on it
#                       under Wine, with dialogue_test from $(BUILD_DIR)
#   make package        the .deb and the Windows .zip, in $(PKG_DIR), each
#                       with the page from $(WEB_DIR)
#   make check-package  as root: lintian and hardening-check on the .deb,
#                       the .zip's contents, then install the .deb, try it,
#                       remove it again
WIN_DIR ?= build-win
WEB_DIR ?= build-web
PKG_DIR ?= build-pkg

.PHONY: windows test-windows package check-package

windows:
	@scripts/install-deps base windows
	@cmake -S . -B $(WIN_DIR) --toolchain $(CURDIR)/cmake/mingw-w64-x86_64.cmake \
	  -DCMAKE_BUILD_TYPE=Release -DIPCONV_WERROR=ON -DIPCONV_TESTS=OFF >/dev/null
	@cmake --build $(WIN_DIR) -j $(JOBS)

test-windows: windows build
	@scripts/install-deps wine
	@cmake -S . -B $(WIN_DIR) -DIPCONV_WINE_TESTS=ON \
	  -DIPCONV_HOST_DIALOGUE_TEST=$(abspath $(BUILD_DIR))/tests/dialogue_test >/dev/null
	ctest --test-dir $(WIN_DIR) --output-on-failure

# The .deb's binary is hardened as Debian builds its own (IPCONV_HARDEN).
package: windows web
	@scripts/install-deps program package
	@cmake -S . -B $(WIN_DIR) -DIPCONV_WEB_PAGE=$(abspath $(WEB_DIR))/ipconv.html >/dev/null
	@cmake -S . -B $(PKG_DIR) -DCMAKE_BUILD_TYPE=Release -DIPCONV_WERROR=ON \
	  -DIPCONV_TESTS=OFF -DIPCONV_HARDEN=ON -DIPCONV_WEB_PAGE=$(abspath $(WEB_DIR))/ipconv.html \
	  >/dev/null
	@cmake --build $(PKG_DIR) -j $(JOBS)
	@cpack --config $(PKG_DIR)/CPackConfig.cmake -B $(abspath $(PKG_DIR))
	@cpack --config $(WIN_DIR)/CPackConfig.cmake -B $(abspath $(PKG_DIR))

check-package: package
	scripts/check-deb $(PKG_DIR) \
	  $$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' $(PKG_DIR)/CMakeCache.txt)

# Checks beyond `make test`, each in a build directory of its own:
#   make sanitize                the whole test suite under ASan and UBSan
#   make fuzz [FUZZ_SECONDS=90]  each fuzz target under libFuzzer (clang)
#   make lint                    clang-tidy, cppcheck and clang-format
SANITIZE_DIR ?= build-asan
FUZZ_DIR ?= build-fuzz
TIDY_DIR ?= build-tidy
FUZZ_SECONDS ?= 90
FUZZ_TARGETS = conversions dialogue command_line aggregate finder sets anonymize geo
.PHONY: $(addprefix fuzz-run-,$(FUZZ_TARGETS))

# A sanitizer report makes the process fail: in a unit test through its
# exit status, in the executable also through the dialogue runner, which
# wants an empty standard error. Debug, because GCC 12 with -O2 and ASan
# warns falsely inside <regex>; the library's own checked mode is on too.
sanitize:
	@scripts/install-deps base dask
	@cmake -S . -B $(SANITIZE_DIR) -DCMAKE_BUILD_TYPE=Debug -DIPCONV_WERROR=ON \
	  -DCMAKE_CXX_FLAGS=-D_GLIBCXX_ASSERTIONS -DIPCONV_TESTS=ON -DIPCONV_SANITIZE=ON >/dev/null
	@cmake --build $(SANITIZE_DIR) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --test-dir $(SANITIZE_DIR) --output-on-failure -j $(JOBS)

# New inputs go to $(FUZZ_DIR)/corpus, never into the seeds under fuzz/.
# A run that finds a fault stops, saves the input under
# $(FUZZ_DIR)/artifacts and fails, showing the end of its log; the runs
# already going finish, and no other starts.
# libmaxminddb is compiled from source here, with clang, so that the
# sanitizers see inside it; the geo target starts from MaxMind's test
# databases in that source as well as its own seeds. The one leak that
# library is known for is suppressed by name (fuzz/lsan-suppressions.txt).
FUZZ_GEO_SEEDS = $(FUZZ_DIR)/_deps/libmaxminddb/source/t/maxmind-db/test-data
fuzz:
	@scripts/install-deps base fuzz
	@cmake -S . -B $(FUZZ_DIR) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DIPCONV_WERROR=ON -DIPCONV_TESTS=OFF -DIPCONV_FUZZ=ON \
	  -DIPCONV_SANITIZE=ON -DIPCONV_MAXMINDDB_FROM_SOURCE=ON >/dev/null
	@cmake --build $(FUZZ_DIR) -j $(JOBS) --target $(addsuffix _fuzzer,$(FUZZ_TARGETS))
	@$(MAKE) -j $(JOBS) --output-sync=target $(addprefix fuzz-run-,$(FUZZ_TARGETS))

# One target's run. A fuzzer keeps one core busy, so `make fuzz` runs as
# many at once as there are cores, each for its own FUZZ_SECONDS, with its
# report printed whole when it ends.
$(addprefix fuzz-run-,$(FUZZ_TARGETS)): fuzz-run-%:
	@mkdir -p $(FUZZ_DIR)/corpus/$* $(FUZZ_DIR)/artifacts/$*
	@echo "fuzz: $* for $(FUZZ_SECONDS) s"
	@if ! LSAN_OPTIONS=suppressions=$(CURDIR)/fuzz/lsan-suppressions.txt \
	    $(FUZZ_DIR)/fuzz/$*_fuzzer -max_total_time=$(FUZZ_SECONDS) -max_len=4096 \
	    -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
	    -artifact_prefix=$(FUZZ_DIR)/artifacts/$*/ \
	    $(FUZZ_DIR)/corpus/$* fuzz/corpus/$* \
	    $(if $(filter geo,$*),$(FUZZ_GEO_SEEDS)) >$(FUZZ_DIR)/$*.log 2>&1; then \
	  tail -n 60 $(FUZZ_DIR)/$*.log; echo "fuzz: $* FAILED, log in $(FUZZ_DIR)/$*.log"; exit 1; \
	fi
	@grep -E '^(#[0-9]+[[:space:]]+DONE|stat::)' $(FUZZ_DIR)/$*.log

# clang-tidy (.clang-tidy) and cppcheck read the compile commands of a
# clang configuration, so every source of ours that any build compiles is
# checked; nothing is built. Two cppcheck findings are left out:
# useStlAlgorithm asks for std::accumulate in place of short loops that
# shift and add, which read better as they are; constParameterCallback
# asks for const on callbacks whose signature is fixed by their caller
# (benchmark::State& for Google Benchmark). cppcheck is told that the
# compiler has unsigned __int128, as GCC and clang do, or it would stop at
# lib/address/uint128.h's check for one. scripts/check-layers holds the
# library's includes to the order of its layers.
lint:
	@scripts/install-deps base analysis
	scripts/check-layers
	@cmake -S . -B $(TIDY_DIR) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug \
	  -DIPCONV_TESTS=ON $(if $(wildcard bench/CMakeLists.txt),-DIPCONV_BENCH=ON) >/dev/null
	run-clang-tidy -p $(TIDY_DIR) -quiet -j $(JOBS) '$(CURDIR)/(lib|console|tests|fuzz|bench)/'
	@mkdir -p $(TIDY_DIR)/cppcheck
	cppcheck --enable=warning,style,performance,portability --error-exitcode=1 --inline-suppr \
	  --project=$(TIDY_DIR)/compile_commands.json --library=googletest \
	  --cppcheck-build-dir=$(TIDY_DIR)/cppcheck -j $(JOBS) --quiet \
	  --suppress=missingIncludeSystem --suppress=useStlAlgorithm \
	  --suppress=constParameterCallback -D__SIZEOF_INT128__=16
	git ls-files '*.cpp' '*.h' '*.hpp' '*.cc' | xargs clang-format --dry-run --Werror
	@echo "lint: clean"

# Benchmarks, in a Release build of their own, the only one that compiles
# them: the conversion micro-benchmarks beside inet_pton/inet_ntop, then a
# 20,000-conversion dialogue against its I/O floor, whole runs on huge
# tokens, the filter over a million addresses against a tuned C filter
# and Python, and aggregate over 1.3 million prefixes against Python's
# ipaddress, match beside grepcidr, the finder beside cat and grepcidr,
# the set commands beside iprange,
# hosts beside prips and split and hosts beside a plain write of their
# output, the field layer beside the plain filter, anonymize beside Python
# and match, parallel's speed-up, and a Dask cluster of two workers
# beside one process, timed with hyperfine, with their
# peak memory, and enrich, db-networks and show --db on the CC0 country
# database beside Python's maxminddb, match and mmdblookup (skipped when
# npm cannot fetch the database). It prints figures and judges none. docs/performance.md tells how to read them.
# BENCH_SHORT=1, as CI runs it, keeps every step and every check of the
# outputs against the other tools, on fewer runs and smaller inputs (each
# script's head says which) and 0.01 s a case for Google Benchmark: the
# figures are too rough to read, but `make bench` is known to work.
BENCH_DIR ?= build-bench
BENCH_SHORT ?=
.PHONY: bench
bench: export BENCH_SHORT := $(BENCH_SHORT)
bench:
	@scripts/install-deps base bench dask
	@cmake -S . -B $(BENCH_DIR) -DCMAKE_BUILD_TYPE=Release -DIPCONV_WERROR=ON \
	  -DIPCONV_TESTS=OFF -DIPCONV_BENCH=ON >/dev/null
	@cmake --build $(BENCH_DIR) -j $(JOBS) --target convert_bench ipconv make_dialogue io_floor \
	  tuned_filter
	./$(BENCH_DIR)/bench/convert_bench $(if $(filter-out 0,$(BENCH_SHORT)),--benchmark_min_time=0.01)
	bench/whole-dialogue $(BENCH_DIR)/console/ipconv $(BENCH_DIR)/bench/make_dialogue \
	  $(BENCH_DIR)/bench/io_floor
	bench/whole-program $(BENCH_DIR)/console/ipconv
	bench/whole-filter $(BENCH_DIR)/console/ipconv $(BENCH_DIR)/bench/tuned_filter
	bench/whole-aggregate $(BENCH_DIR)/console/ipconv
	bench/whole-match $(BENCH_DIR)/console/ipconv
	bench/whole-finder $(BENCH_DIR)/console/ipconv
	bench/whole-sets $(BENCH_DIR)/console/ipconv
	bench/whole-cut $(BENCH_DIR)/console/ipconv
	bench/whole-fields $(BENCH_DIR)/console/ipconv
	bench/whole-jobs $(BENCH_DIR)/console/ipconv
	bench/whole-dask $(BENCH_DIR)/console/ipconv
	bench/whole-geo $(BENCH_DIR)/console/ipconv $(BENCH_DIR)

# The page, ipconv.html: the library compiled to WebAssembly by Debian's
# emscripten, in a build directory of its own. NODE_PATH lets emscripten
# find its JavaScript packages when node is not Debian's own.
#   make web        build $(WEB_DIR)/ipconv.html
#   make test-web   drive it in headless Chromium and compare it with the
#                   native ipconv, which it builds in $(BUILD_DIR); Debian's
#                   own python3, which has Debian's selenium
.PHONY: web test-web

web:
	@scripts/install-deps web
	@NODE_PATH=/usr/share/nodejs emcmake cmake -S . -B $(WEB_DIR) -DCMAKE_BUILD_TYPE=MinSizeRel \
	  -DIPCONV_WERROR=ON -DIPCONV_TESTS=OFF >/dev/null
	@NODE_PATH=/usr/share/nodejs cmake --build $(WEB_DIR) -j $(JOBS)

test-web: web configure
	@scripts/install-deps web-test
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target ipconv
	/usr/bin/python3 web/test_page.py $(WEB_DIR)/ipconv.html $(BUILD_DIR)/console/ipconv
