# Two commands for a fresh machine: `make run` builds and starts the program; `make test`
# builds and passes every test: the unit and end-to-end tests, the unit tests again with
# the address and undefined-behaviour sanitizers, and a short run of each fuzz target.
BUILD := build
SANITIZE_BUILD := build-sanitize
FUZZ_BUILD := build-fuzz
BENCH_BUILD := build-bench
PACKAGE_BUILD := build-package
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=
FUZZ_SECONDS ?= 60
PREFIX ?= /usr/local

.PHONY: all build run test sanitize fuzz fuzz-check bench install package clean cross wasm-check compare-long

all: build

build:
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/quentale

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	$(MAKE) sanitize
	$(MAKE) fuzz-check
	$(MAKE) cross wasm-check

# The unit tests again, built with the address and undefined-behaviour sanitizers.
sanitize:
	cmake -S . -B $(SANITIZE_BUILD) -DQUENTALE_SANITIZE=ON $(CMAKE_FLAGS)
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	cd $(SANITIZE_BUILD) && ctest --output-on-failure -j $(JOBS)

# The fuzz targets (clang++, libFuzzer) on their committed corpus, then a short fixed run.
fuzz-check:
	FUZZ_BUILD=$(FUZZ_BUILD) JOBS=$(JOBS) ./fuzz/run.sh check

# Each fuzz target for FUZZ_SECONDS seconds (make fuzz FUZZ_SECONDS=600).
fuzz:
	FUZZ_BUILD=$(FUZZ_BUILD) FUZZ_SECONDS=$(FUZZ_SECONDS) JOBS=$(JOBS) ./fuzz/run.sh fuzz

# Benchmarks of an optimised build: tables of goals, never a pass or fail on timing.
bench:
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DQUENTALE_BENCH=ON $(CMAKE_FLAGS)
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	sh bench/run.sh $(BENCH_BUILD)

# bin/quentale, the manual page and the README under $(PREFIX) (DESTDIR is honoured).
install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

# The Debian package, from an optimised build: $(PACKAGE_BUILD)/quentale_*.deb
package:
	cmake -S . -B $(PACKAGE_BUILD) -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF $(CMAKE_FLAGS)
	cmake --build $(PACKAGE_BUILD) -j $(JOBS)
	cd $(PACKAGE_BUILD) && cpack

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(FUZZ_BUILD) $(BENCH_BUILD) $(PACKAGE_BUILD)

# The program and its unit and piped-run tests built for aarch64 and s390x (big-endian) with
# Debian's cross compilers and run under qemu-user; the terminal (tmux) tests need a native
# run and are not built there. Then the same answers through the native and each emulated
# program, byte for byte.
CROSS_TARGETS := aarch64-linux-gnu s390x-linux-gnu
cross: build
	@for target in $(CROSS_TARGETS); do \
	  echo "== $$target (under qemu-user; the terminal tests run natively only)"; \
	  cmake -S . -B build-$$target -DCMAKE_TOOLCHAIN_FILE=cmake/$$target.cmake $(CMAKE_FLAGS) && \
	  cmake --build build-$$target -j $(JOBS) && \
	  (cd build-$$target && ctest --output-on-failure -j $(JOBS)) && \
	  sh tools/same_bytes.sh ./$(BUILD)/quentale \
	    "qemu-$${target%%-*} -L /usr/$$target ./build-$$target/quentale" || exit 1; \
	done

# The program compiled with emscripten's em++ and run by node, byte for byte against the
# native build.
wasm-check: build
	sh tools/wasm/check.sh $(BUILD) build-wasm

# The comparison of the integer arithmetic with the processor's (x86-64) on many more
# random operands than the unit tests use.
compare-long: build
	QUENTALE_COMPARE_OPERANDS=$(or $(OPERANDS),30000000) ./$(BUILD)/tests/arithmetic_tests \
	  --gtest_filter='HardwareComparison*'
