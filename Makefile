BUILD ?= build
JOBS  ?= $(shell nproc 2>/dev/null || echo 2)
# Qt major version; `make test-qt5` builds the same source on Qt 5.15.
QT    ?= 6
# Configure quietly but say which Qt it took, and show warnings.
CONFIGURE = cmake --log-level=NOTICE -DCANHUB_QT=$(QT)

.PHONY: setup configure build run test test-qt5 package clean fuzz bench

setup:
	@scripts/setup.sh qt$(QT)

configure: setup
	@$(CONFIGURE) -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# Only what it starts: the tests and benchmarks wait for make test.
run: configure
	@cmake --build $(BUILD) -j $(JOBS) --target canhub-demo
	$(BUILD)/sim/canhub-demo

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

test-qt5:
	@$(MAKE) --no-print-directory test QT=5 BUILD=build-qt5

# The Debian packages canhub and canhub-sim, in $(BUILD)/.
package: build
	cd $(BUILD) && cpack -G DEB

clean:
	rm -rf $(BUILD) build-qt5

# Coverage-guided fuzzing of the receive path with clang, ASan and UBSan.
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
fuzz: setup
	@CC=clang CXX=clang++ $(CONFIGURE) -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCANHUB_FUZZ=ON -DCANHUB_TESTS=OFF -DCANHUB_BENCH=OFF >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_receive
	mkdir -p $(FUZZ_BUILD)/corpus
	LSAN_OPTIONS=suppressions=fuzz/lsan.supp $(FUZZ_BUILD)/fuzz/fuzz_receive -max_total_time=$(FUZZ_SECONDS) -timeout=10 $(FUZZ_BUILD)/corpus fuzz/seeds

bench: build
	$(BUILD)/bench/bench_receive
	[ ! -x $(BUILD)/bench/bench_session ] || $(BUILD)/bench/bench_session
	[ ! -x $(BUILD)/bench/bench_flood ] || $(BUILD)/bench/bench_flood
