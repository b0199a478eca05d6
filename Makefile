# The two commands of the README. Both install what is missing first.
JOBS ?= $(shell nproc)

.PHONY: run test setup build-release build-test bench

setup:
	bash scripts/setup-deps.sh

build-release: setup
	cmake --preset release
	cmake --build --preset release -j $(JOBS)

build-test: setup
	cmake --preset test
	cmake --build --preset test -j $(JOBS)

run: build-release
	./build/release/bin/vxapp $(ARGS)

test: build-test
	cd build/test && QT_QPA_PLATFORM=offscreen QT_NO_GLIB=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan.supp:print_suppressions=0 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --output-on-failure --no-tests=error -j $(JOBS)

bench: build-release
	./build/release/bin/lumora-bench
