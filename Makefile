BUILD ?= build
JOBS  ?= $(shell nproc 2>/dev/null || echo 2)
# Qt major version; `make test-qt5` builds the same source on Qt 5.15.
QT    ?= 6
# Configure quietly but say which Qt it took, and show warnings.
CONFIGURE = cmake --log-level=NOTICE -DCANHUB_QT=$(QT)

.PHONY: setup configure build run test test-qt5 test-asan package clean fuzz bench translations screenshots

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

# The .ts files in app/translations take the texts the sources hold now; new
# ones wait there, unfinished, for their translation.
translations: configure
	@cmake --build $(BUILD) --target update_translations

# The README's screenshots of the English window and its status bar, taken
# on a virtual 1920x1080 screen with the simulated hub, and the plot of the
# simulated vehicle's engine speed and a byte, as the plot exports it.
screenshots: build
	xvfb-run -a -s "-screen 0 1920x1080x24" $(BUILD)/tools/windowshot --lang en --extended docs
	xvfb-run -a -s "-screen 0 1920x1080x24" $(BUILD)/tools/windowshot --lang en --traffic engine --rate 100 --plot docs/demo.dbc docs

# The Debian packages canhub and canhub-sim, in $(BUILD)/.
package: build
	cd $(BUILD) && cpack -G DEB

clean:
	rm -rf $(BUILD) build-qt5 $(ASAN_BUILD)

# Coverage-guided fuzzing with clang, libFuzzer, ASan and UBSan: each target
# in FUZZ_TARGETS for FUZZ_SECONDS (default 60) in turn, from its seeds in
# fuzz/seeds-NAME (fuzz_NAME), the corpus it grew before and its dictionary
# fuzz/NAME.dict where there is one. The quarantine of
# freed memory is bounded to 1 MB: the default one grows a fuzzer to a
# gigabyte in a quarter of an hour.
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_TARGETS ?= fuzz_receive fuzz_slcan fuzz_profile fuzz_candump fuzz_blf fuzz_asc fuzz_trc fuzz_csv fuzz_socketcand fuzz_dbc
fuzz: setup
	@CC=clang CXX=clang++ $(CONFIGURE) -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCANHUB_FUZZ=ON -DCANHUB_TESTS=OFF -DCANHUB_BENCH=OFF >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target $(FUZZ_TARGETS)
	@for t in $(FUZZ_TARGETS); do \
	  name=$${t#fuzz_}; dict=; [ ! -f fuzz/$$name.dict ] || dict=-dict=fuzz/$$name.dict; \
	  mkdir -p $(FUZZ_BUILD)/corpus/$$t && \
	  ASAN_OPTIONS=quarantine_size_mb=1 LSAN_OPTIONS=suppressions=fuzz/lsan.supp $(FUZZ_BUILD)/fuzz/$$t $$dict \
	    -max_total_time=$(FUZZ_SECONDS) -timeout=10 $(FUZZ_BUILD)/corpus/$$t fuzz/seeds-$$name || exit 1; \
	done

# The tests built with AddressSanitizer and UndefinedBehaviorSanitizer, in a
# build folder of their own (QT=5 for Qt 5.15). Qt 5's libraries keep no
# frame pointers, so only the slow unwinder finds the plugin that
# tests/lsan.supp names in the stacks of its start-up allocations.
ASAN_BUILD ?= build-asan
ASAN_OPTIONS_5 = fast_unwind_on_malloc=0
test-asan: setup
	@$(CONFIGURE) -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCANHUB_SANITIZE=ON -DCANHUB_BENCH=OFF >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=$(ASAN_OPTIONS_$(QT)) \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS)

bench: build
	$(BUILD)/bench/bench_receive
	$(BUILD)/bench/bench_window
	$(BUILD)/bench/bench_dbc
	[ ! -x $(BUILD)/bench/bench_session ] || $(BUILD)/bench/bench_session
	[ ! -x $(BUILD)/bench/bench_flood ] || $(BUILD)/bench/bench_flood
	[ ! -x $(BUILD)/bench/bench_sendtools ] || $(BUILD)/bench/bench_sendtools
	[ ! -x $(BUILD)/bench/bench_trace ] || $(BUILD)/bench/bench_trace
	$(BUILD)/bench/bench_logs
	[ ! -x $(BUILD)/bench/bench_plot ] || $(BUILD)/bench/bench_plot
	[ ! -x $(BUILD)/bench/bench_socketcand ] || $(BUILD)/bench/bench_socketcand
	/usr/bin/python3 bench/decode_vs_canmatrix.py $(BUILD)/cli/canhub-cli
