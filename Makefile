# Two commands for a fresh machine: `make run` builds and starts the program; `make test`
# builds and passes every test, the sanitizer build of the unit tests included.
BUILD := build
SANITIZE_BUILD := build-sanitize
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=

.PHONY: all build run test sanitize clean

all: build

build:
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/quentale

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	$(MAKE) sanitize

# The unit tests again, built with the address and undefined-behaviour sanitizers.
sanitize:
	cmake -S . -B $(SANITIZE_BUILD) -DQUENTALE_SANITIZE=ON $(CMAKE_FLAGS)
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	cd $(SANITIZE_BUILD) && ctest --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD)
