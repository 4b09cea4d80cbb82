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

.PHONY: all build run test sanitize fuzz fuzz-check bench install package clean stress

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
