# The two commands of the README. Both install what is missing first.
JOBS ?= $(shell nproc)

.PHONY: run test setup build-release build-test bench fuzz tsan

setup:
	bash scripts/setup-deps.sh

build-release: setup
	cmake --preset release
	cmake --build --preset release -j $(JOBS)

build-test: setup
	cmake --preset test
	cmake --build --preset test -j $(JOBS)

# Without ARGS the program opens the demo board of resources/demo.
ARGS ?= --demo=$(CURDIR)/resources/demo
run: build-release
	./build/release/bin/vxapp $(ARGS)

test: build-test
	cd build/test && QT_QPA_PLATFORM=offscreen QT_NO_GLIB=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan.supp:print_suppressions=0 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --output-on-failure --no-tests=error -j $(JOBS)

bench: build-release
	./build/release/bin/lumora-bench

# The thread tests under ThreadSanitizer: timer thread, idle, start-up and exit, the banded job
# raster and the view's banded drawing (with its halts), the parallel import and the PNG writer's
# deflate strips.
TSAN_TESTS ?= TimerThread|Idle|ProgressPump|Startup|RealStart|AutosaveClock|BandedJobRaster|ImportFiles|ViewBands|HaltStopsTheDraw|PngWriter
tsan: setup
	cmake --preset tsan
	cmake --build --preset tsan --target vxframework_tests vxapp_tests vxrender_tests vxview_tests -j $(JOBS)
	cd build/tsan && QT_QPA_PLATFORM=offscreen QT_NO_GLIB=1 \
	  TSAN_OPTIONS=suppressions=$(CURDIR)/scripts/tsan.supp:ignore_noninstrumented_modules=1:halt_on_error=1 \
	  ctest --output-on-failure --no-tests=error -R "$(TSAN_TESTS)"

# libFuzzer binaries (clang) in build/fuzz/bin; run one with a scratch folder (where libFuzzer
# writes what it finds) and its seed folders, e.g.
#   build/fuzz/bin/vxip_gerber_fuzz -max_total_time=600 /tmp/corpus tests/data/gerber
# `make test` checks that this preset configures (FuzzPresetConfigures) and that one target that
# pulls in the framework and the view builds with clang (FuzzTargetBuilds).
fuzz:
	bash scripts/setup-deps.sh fuzz
	cmake --preset fuzz
	cmake --build --preset fuzz --target fuzz-all -j $(JOBS)
