# make (or make help) lists the targets below.
.DEFAULT_GOAL := help
SHELL   := /bin/bash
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

.PHONY: help setup configure build run test tsan bench clean

help:
	@echo "make run     install missing Debian packages, build, start the app"
	@echo "make test    install missing Debian packages, build everything, run every test"
	@echo "make build   configure and build only (build/, or build-asan/ with SANITIZE=1)"
	@echo "make tsan    ThreadSanitizer build of the concurrency tests in build-tsan/, and run them"
	@echo "make bench   build and run every benchmark once, briefly"
	@echo "make setup   install the missing packages listed in deps/debian-packages.txt"
	@echo "make clean   remove build/, build-asan/ and build-tsan/"
	@echo "Variables: SANITIZE=1 (AddressSanitizer + UBSan), CI=1 (warnings are errors,"
	@echo "missing test tools fail), JOBS=N (parallel jobs, default: all cores)"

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

# Some kernels map memory where TSan's shadow expects to be free; it then
# aborts with "unexpected memory mapping". Without address-space
# randomisation it runs, so such a run is retried under setarch -R.
TSAN_CTEST = ctest --output-on-failure -j $(JOBS) -L concurrency --timeout 900
tsan: setup
	@cmake -S . -B build-tsan $(CMAKE_ARGS) -DNW_SANITIZE=thread >/dev/null
	@cmake --build build-tsan -j $(JOBS) --target concurrency-tests
	@cd build-tsan && log=$$(mktemp) && trap 'rm -f "$$log"' EXIT && \
	  if $(TSAN_CTEST) 2>&1 | tee "$$log"; test $${PIPESTATUS[0]} -eq 0; then exit 0; \
	  elif grep -q "unexpected memory mapping" "$$log"; then \
	    echo "tsan: retrying without address-space randomisation"; \
	    setarch "$$(uname -m)" -R $(TSAN_CTEST); \
	  else exit 1; fi

bench: build
	@cmake --build $(BUILD) -j $(JOBS) --target run-benchmarks

clean:
	rm -rf build build-asan build-tsan
