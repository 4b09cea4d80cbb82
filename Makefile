# The project's make targets. `make run` builds the programs alone (the calculator and the
# schedule) and starts the calculator; `make test` builds and runs every part of the tests
# and ends with one verdict line for the whole run.
# On a fresh Debian machine, ./quentale.sh installs what these need first.
BUILD := build
SANITIZE_BUILD := build-sanitize
FUZZ_BUILD := build-fuzz
BENCH_BUILD := build-bench
WASM_BUILD := build-wasm
WEB_BUILD := build-web
PACKAGE_BUILD := build-package
TEST_LOGS := build-test-logs
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=
FUZZ_SECONDS ?= 60
FUZZ_CXX ?= clang++
PREFIX ?= /usr/local

# No "Entering directory" lines from this make, its sub-makes or CMake's makefiles.
MAKEFLAGS += --no-print-directory

# One part of `make test`: tools/test_part.sh NAME COMMAND... runs the command with its output
# kept in $(TEST_LOGS), shows that output only when the part fails, prints the part's own
# result line and adds its counts to the run's tally.
PART = sh tools/test_part.sh $(TEST_LOGS)

# CTest in a build folder. Under make test, tools/test_part.sh gives each part a folder in
# QUENTALE_TEST_REPORTS; every CTest run of the part writes its JUnit report there
# ($(call test_report,NAME)), and the part's counts are read from those reports.
CTEST = ctest --output-on-failure -j $(JOBS)
test_report = $(if $(QUENTALE_TEST_REPORTS),--output-junit $(QUENTALE_TEST_REPORTS)/$(1).xml)

# A tool the target needs, or a line that says what installs it: $(call need,TOOL,HOW).
need = @command -v $(1) >/dev/null 2>&1 || { echo "make $@: $(1) is missing ($(2))" >&2; exit 1; }

# The WebAssembly editions are configured by emcmake. em++'s own tools run on node and need
# modules of Debian's (/usr/share/nodejs), where a node from outside Debian does not look;
# the programs and tests run under node as it is, since emcmake's default emulator adds
# an option that node 20 refuses.
EMSCRIPTEN_ENV = NODE_PATH="$${NODE_PATH:-/usr/share/nodejs}"
EMCMAKE = $(EMSCRIPTEN_ENV) emcmake cmake -DCMAKE_CROSSCOMPILING_EMULATOR=node

.PHONY: all build program run test unit-tests sanitize fuzz fuzz-check bench install uninstall \
	package clean stress cross wasm-check compare-long web web-check

all: build

# Everything, tests included.
build:
	cmake -S . -B $(BUILD) -DBUILD_TESTING=ON $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

# The programs alone, the calculator and the schedule beside it: a build folder configured
# here for the first time leaves the tests out, so that building needs no test tools.
program:
	cmake -S . -B $(BUILD) $$([ -f $(BUILD)/CMakeCache.txt ] || echo -DBUILD_TESTING=OFF) $(CMAKE_FLAGS)
	cmake --build $(BUILD) --target quentale quentale-schedule -j $(JOBS)

run: program
	./$(BUILD)/quentale

# Every part runs, even after one has failed; the last line is the verdict of the run. Each
# part is one or more CTest runs, each in a build folder of its own, but the package's,
# which is a script that packs in two clones.
test:
	@sh tools/test_part.sh $(TEST_LOGS) --start
	@$(PART) "unit and terminal tests" $(MAKE) unit-tests
	@$(PART) "sanitizer run" $(MAKE) sanitize
	@$(PART) "fuzz replay" $(MAKE) fuzz-check
	@$(PART) "same package from two clones" sh tools/same_package.sh $(MAKE)
	@$(PART) "aarch64 under qemu" $(MAKE) cross CROSS_TARGETS=aarch64-linux-gnu
	@$(PART) "s390x under qemu" $(MAKE) cross CROSS_TARGETS=s390x-linux-gnu
	@$(PART) "WebAssembly under node" $(MAKE) wasm-check
	@$(PART) "page in headless Chromium" $(MAKE) web-check
	@sh tools/test_part.sh $(TEST_LOGS) --verdict

unit-tests: build
	cd $(BUILD) && $(CTEST) $(call test_report,unit)

# The tests again, every one of them (unit, piped-run and terminal tests) but the typing
# stress run and the package's checks, built with the address and undefined-behaviour
# sanitizers.
sanitize:
	cmake -S . -B $(SANITIZE_BUILD) -DQUENTALE_SANITIZE=ON $(CMAKE_FLAGS)
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	cd $(SANITIZE_BUILD) && $(CTEST) $(call test_report,sanitize)

# The fuzz targets (FUZZ_CXX, clang++ with libFuzzer), built into their own folder from
# fuzz/CMakeLists.txt, which lists them and their tests. fuzz-check: each target on its
# committed corpus, then a short fixed run (CTest label fuzz-check).
fuzz-check:
	$(call need,$(FUZZ_CXX),on Debian: apt-get install clang libclang-rt-dev)
	cmake -S fuzz -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=$(FUZZ_CXX) $(CMAKE_FLAGS)
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	cd $(FUZZ_BUILD) && $(CTEST) -L '^fuzz-check$$' $(call test_report,fuzz-check)

# Each fuzz target for FUZZ_SECONDS seconds, side by side (make fuzz FUZZ_SECONDS=600), new
# inputs kept in $(FUZZ_BUILD)/corpus/ (CTest label fuzz-run).
fuzz:
	$(call need,$(FUZZ_CXX),on Debian: apt-get install clang libclang-rt-dev)
	cmake -S fuzz -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=$(FUZZ_CXX) \
	  -DQUENTALE_FUZZ_SECONDS=$(FUZZ_SECONDS) $(CMAKE_FLAGS)
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	cd $(FUZZ_BUILD) && $(CTEST) -L '^fuzz-run$$'

# The program typed into in many tmux panes side by side, STRESS_RUNS runs (`make test`
# runs a short one): any run that stalls or ends on a wrong screen fails it.
STRESS_RUNS ?= 5000
stress: build
	./$(BUILD)/tests/typing_stress --runs $(STRESS_RUNS) --jobs $(JOBS) --seconds 3600

# Benchmarks of an optimised build: tables of goals, never a pass or fail on timing.
bench:
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DQUENTALE_BENCH=ON $(CMAKE_FLAGS)
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	sh bench/run.sh $(BENCH_BUILD)

# bin/quentale and bin/quentale-schedule (stripped), their manual pages, the README with its
# picture, the copyright file and the changelog under $(PREFIX); DESTDIR is honoured. The files installed are kept in
# a list of their own, since packing the build rewrites CMake's install_manifest.txt.
install: program
	cmake --build $(BUILD) --target quentale_documents
	cmake --install $(BUILD) --prefix $(PREFIX) --strip
	cp $(BUILD)/install_manifest.txt $(BUILD)/installed-files.txt

# Removes the files the last `make install` from $(BUILD) put there, and the folders of
# its own it leaves empty (give the same DESTDIR).
uninstall:
	sh cmake/uninstall.sh $(BUILD)/installed-files.txt

# The Debian package, from an optimised build: $(PACKAGE_BUILD)/quentale_*.deb. One commit
# gives the same bytes at any path, time and umask: the times are the last commit's
# (SOURCE_DATE_EPOCH, unless set already), and CPack, whose folders and archive members
# take their modes from the umask, packs under 022. make test checks this in two clones.
package:
	cmake -S . -B $(PACKAGE_BUILD) -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF $(CMAKE_FLAGS)
	cmake --build $(PACKAGE_BUILD) -j $(JOBS)
	cd $(PACKAGE_BUILD) && umask 022 && cpack

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(FUZZ_BUILD) $(BENCH_BUILD) $(PACKAGE_BUILD) $(TEST_LOGS) \
	  $(foreach target,$(CROSS_TARGETS),build-$(target)) $(WASM_BUILD) $(WEB_BUILD)

# The programs and their unit and piped-run tests built for aarch64 and s390x (big-endian)
# with Debian's cross compilers and run under qemu-user; the terminal (tmux) tests need a
# native run and are not built there. The CTest test same-bytes runs the same answers through
# the native and the emulated calculator, byte for byte, and schedule-against-calculator the
# emulated schedule beside the emulated calculator on random loans, each of its outputs
# beside the native schedule's too.
CROSS_TARGETS := aarch64-linux-gnu s390x-linux-gnu
cross: build
	@for target in $(CROSS_TARGETS); do \
	  echo "== $$target (under qemu-user; the terminal tests run natively only)"; \
	  cmake -S . -B build-$$target -DCMAKE_TOOLCHAIN_FILE=cmake/$$target.cmake \
	    -DQUENTALE_REFERENCE_PROGRAM=$(CURDIR)/$(BUILD)/quentale $(CMAKE_FLAGS) && \
	  cmake --build build-$$target -j $(JOBS) && \
	  (cd build-$$target && $(CTEST) $(call test_report,cross-$$target)) || exit 1; \
	done

# The node edition: the programs compiled by emscripten's em++ into $(WASM_BUILD)/quentale.js
# and quentale-schedule.js and run by node, byte for byte against the native build: the
# CTest tests same-bytes, on fixed answers, and node-differential, on a few hundred random
# dialogues and on the ends a shell sets up (failed writes among them); and
# schedule-against-calculator, the schedule beside the calculator as in the cross builds.
wasm-check: build
	$(call need,emcmake,./quentale.sh test installs emscripten)
	$(EMCMAKE) -S . -B $(WASM_BUILD) -DQUENTALE_REFERENCE_PROGRAM=$(CURDIR)/$(BUILD)/quentale \
	  $(CMAKE_FLAGS)
	$(EMSCRIPTEN_ENV) cmake --build $(WASM_BUILD) -j $(JOBS)
	cd $(WASM_BUILD) && $(CTEST) $(call test_report,wasm)

# The browser edition: one page, $(WEB_BUILD)/quentale.html, that opens from disk with the
# program (WebAssembly) and its terminal emulator inside (needs emscripten and npm).
web:
	$(call need,emcmake,./quentale.sh web installs emscripten)
	$(call need,npm,./quentale.sh web installs it)
	$(EMCMAKE) -S . -B $(WEB_BUILD) -DQUENTALE_EDITION=page $(CMAKE_FLAGS)
	$(EMSCRIPTEN_ENV) cmake --build $(WEB_BUILD) --target quentale_page -j $(JOBS)
	@echo "make web: $(WEB_BUILD)/quentale.html, $$(wc -c <$(WEB_BUILD)/quentale.html) bytes" \
	  "(goal: at most 1.2 MB)"

# The page opened from its file in headless Chromium (puppeteer-core, pinned by
# tests/web/package-lock.json) and typed into: the CTest test page. Then its figures beside
# their goals (the target page_figures), which are news, never a failure.
web-check: web
	$(EMSCRIPTEN_ENV) cmake --build $(WEB_BUILD) -j $(JOBS)
	cd $(WEB_BUILD) && $(CTEST) $(call test_report,web)
	$(EMSCRIPTEN_ENV) cmake --build $(WEB_BUILD) --target page_figures

# The comparison of the integer arithmetic with the processor's (x86-64) on many more
# random operands than the unit tests use.
compare-long: build
	QUENTALE_COMPARE_OPERANDS=$(or $(OPERANDS),30000000) ./$(BUILD)/tests/arithmetic_tests \
	  --gtest_filter='HardwareComparison*'
