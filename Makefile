# mixfilt: builds every platform's deliverables into dist/ and runs the tests.
#   make          install what is missing, build every deliverable into dist/: each
#                 platform's modules, the Octave modules and the Octave package; no tests
#   make test     the above, then every tree in full (test programs, the test-only trees)
#                 and every test of every platform
#   make demo     install only what the demonstration needs (Octave, a compiler, CMake),
#                 build only the Octave modules and run it in Octave: its picture goes to
#                 dist/demo/filters.png
#   make fuzz     run every fuzz target for FUZZ_SECONDS (default 180) on its corpus
#   make package  pack the sources as an Octave package: dist/mixfilt-<version>.tar.gz
#   make bench    build the kernel benchmark (build/bench) and run it, then time the Octave
#                 modules against Octave and NumPy/SciPy (bench/peers.sh), a batch of images
#                 serially, on one worker per core and, as root, on a cluster server of this
#                 machine (tools/loopback-cluster.sh), the worked example on the modules and on
#                 Octave's operators (bench/dictionary_bench.m, drawn in bench/dictionary.png),
#                 and the modules over a range of sizes (bench/scaling.sh, drawn in
#                 bench/scaling.png); never part of test
# Each platform has its own CMake tree under build/ (asan: the native tree under the
# sanitizers; fuzz: the fuzz targets; aarch64, aarch64-clang: the arm64 test trees, GCC and
# clang, under qemu-aarch64); the trees are built one at a time. The shipping
# trees build just their deliverables for make, and everything for make test.

# Google Benchmark options of make bench: medians of three runs by default.
BENCH_ARGS ?= --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
# Options of make bench's size sweep (bench/scaling.sh), e.g. SCALING=--quick.
SCALING ?=
# make bench's batch of images (bench/batch_workers.m); the cluster server makes it run in
# a folder of its own, so the paths are absolute.
BATCH = octave-cli --norc --no-history --no-window-system \
          --eval "addpath('$(CURDIR)/bench'); batch_workers('$(CURDIR)/dist/octave')"

PLATFORMS := glnxa64 win64 win32 i686 mac aarch64 aarch64-clang octave asan fuzz
SHIPPING  := glnxa64 win64 win32 mac octave
BUILD     := build
JOBS      ?= 2

.PHONY: all deps deps-demo build dist test fuzz package demo bench clean \
        $(PLATFORMS:%=build-%) $(SHIPPING:%=ship-%)

all: deps dist

deps:
	./tools/install-deps.sh

deps-demo:
	./tools/install-deps.sh demo

dist: $(SHIPPING:%=ship-%) package

build: $(PLATFORMS:%=build-%)

$(BUILD)/%/CMakeCache.txt:
	./tools/configure.sh $* $(BUILD)/$*

$(SHIPPING:%=ship-%): ship-%: $(BUILD)/%/CMakeCache.txt
	cmake --build $(BUILD)/$* --target deliverables -j$(JOBS)

$(PLATFORMS:%=build-%): build-%: $(BUILD)/%/CMakeCache.txt
	cmake --build $(BUILD)/$* -j$(JOBS)

# Each tree's tests run JOBS at a time.
test: all build
	CTEST_PARALLEL_LEVEL=$(JOBS) ./tools/run-tests.sh $(BUILD) $(PLATFORMS)

fuzz: deps build-fuzz
	./tools/fuzz.sh $(BUILD)/fuzz $(FUZZ_SECONDS)

package:
	./tools/package.sh dist

demo: deps-demo ship-octave
	./tools/run-demo.sh dist/octave dist/demo/filters.png

bench: deps ship-octave $(BUILD)/bench/CMakeCache.txt
	cmake --build $(BUILD)/bench --target kernels_bench -j$(JOBS)
	$(BUILD)/bench/bin/kernels_bench $(BENCH_ARGS)
	./bench/peers.sh dist/octave
	if [ "$$(id -u)" -eq 0 ]; then ./tools/loopback-cluster.sh octave-cli dist/octave $(BATCH); else $(BATCH); fi
	OMP_NUM_THREADS=1 OPENBLAS_NUM_THREADS=1 octave-cli --norc --no-history --no-window-system \
	  --eval "addpath('bench'); dictionary_bench('dist/octave', 'bench/dictionary.png')"
	./bench/scaling.sh $(SCALING) dist/octave bench/scaling.png

clean:
	rm -rf $(BUILD) dist
