# make run   : install missing packages, build, start the app
# make test  : install missing packages, build everything, run every test
# SANITIZE=1 : AddressSanitizer + UndefinedBehaviorSanitizer build in build-asan/
# make tsan  : ThreadSanitizer build of the concurrency tests in build-tsan/, and run them
# make bench : build and run every benchmark once, briefly
JOBS    ?= $(shell nproc)
WERROR  ?= $(if $(CI),ON,OFF)
ifeq ($(SANITIZE),1)
BUILD   ?= build-asan
CMAKE_SAN = -DNW_SANITIZE=address
else
BUILD   ?= build
CMAKE_SAN = -DNW_SANITIZE=
endif
CMAKE_ARGS = -G Ninja -DNW_WERROR=$(WERROR)

.PHONY: setup configure build run test tsan bench clean

setup:
	@bash deps/setup.sh

configure: setup
	@cmake -S . -B $(BUILD) $(CMAKE_ARGS) $(CMAKE_SAN) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/bin/noteweave

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 900

tsan: setup
	@cmake -S . -B build-tsan $(CMAKE_ARGS) -DNW_SANITIZE=thread >/dev/null
	@cmake --build build-tsan -j $(JOBS) --target concurrency-tests
	cd build-tsan && ctest --output-on-failure -j $(JOBS) -L concurrency --timeout 900

bench: build
	@cmake --build $(BUILD) -j $(JOBS) --target run-benchmarks

clean:
	rm -rf build build-asan build-tsan
