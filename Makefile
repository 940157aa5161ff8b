# Zest: the two set-up commands are `make play` and `make test`.
BUILD   := build/release
CMAKE   := cmake
JOBS    ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: play test build deps bench bench-web web serve asan fuzz soak clean install loadtest faults

deps:
	@scripts/install-deps

$(BUILD)/build.ninja:
	@$(CMAKE) --preset release >/dev/null

build: deps $(BUILD)/build.ninja
	@$(CMAKE) --build $(BUILD) -j $(JOBS)

play: build
	@if [ ! -x $(BUILD)/apps/desktop/zest ]; then \
	  echo "The desktop game was not built (SDL2 missing?). Try: make web"; exit 1; \
	elif [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
	  echo "No display here: the desktop game needs a window. Play in a browser instead: make web"; exit 1; \
	else \
	  $(BUILD)/apps/desktop/zest $(ARGS); \
	fi

# Every test, the browser tests of the web version included (their toolchain is installed too).
test: build
	@ZEST_WEB_DEPS=1 scripts/install-deps
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The desktop game with its menu entry and icons: under /usr/local, or PREFIX=...; DESTDIR=... stages it.
install: build
	@DESTDIR="$(DESTDIR)" $(CMAKE) --install $(BUILD) $(if $(PREFIX),--prefix $(PREFIX))

bench: build
	@$(BUILD)/zest-bench

# The performance table's web rows: headless Chromium on loopback against the web build and a page
# that only clears, and the simulator as wasm under node against the native one.
bench-web: build
	@ZEST_WEB_DEPS=1 scripts/install-deps
	@scripts/build-web && NODE_PATH=$${NODE_PATH:-/usr/share/nodejs} $(CMAKE) --build build/web --target zest-sim-node >/dev/null
	@node web/bench/run.mjs $(if $(RUNS),--runs $(RUNS))

asan: deps
	@$(CMAKE) --preset asan >/dev/null && $(CMAKE) --build build/asan -j $(JOBS) && ctest --test-dir build/asan --output-on-failure -j $(JOBS)

# The web version and the game's server (its API and the web build on one origin) on 127.0.0.1:8080;
# LAN=1 serves phones on the same network too.
serve: build
	@ZEST_WEB_DEPS=1 scripts/install-deps
	@scripts/build-web && scripts/serve-web $(if $(LAN),--lan)

web: serve

# One hour of autoplayed games in one simulator (growth from scene to scene adds up there), then
# another hour (216,000 frames each) in simulators built afresh with other services, under
# AddressSanitizer and UndefinedBehaviorSanitizer. A small quarantine keeps the freed-block check
# while the heap is measured; any report stops the run.
SOAK_FRAMES ?= 216000
soak: deps
	@$(CMAKE) --preset asan >/dev/null && $(CMAKE) --build build/asan -j $(JOBS) --target zest-soak
	@ASAN_OPTIONS=quarantine_size_mb=4:thread_local_quarantine_size_kb=64:detect_leaks=1 \
	  UBSAN_OPTIONS=print_stacktrace=1 build/asan/zest-soak --long-frames $(SOAK_FRAMES) --frames $(SOAK_FRAMES) > build/asan/soak.log 2>&1; \
	  status=$$?; cat build/asan/soak.log; \
	  reports=$$(grep -cE 'ERROR: (Address|Leak)Sanitizer|runtime error' build/asan/soak.log); \
	  echo "sanitizer reports: $$reports"; \
	  [ $$status -eq 0 ] && [ $$reports -eq 0 ]

# Each target runs FUZZ_JOBS fuzzers side by side (one per core) for FUZZ_SECONDS, on inputs of up to FUZZ_MAX_LEN
# bytes (deeply nested JSON needs room), with fuzz/<target>.dict where there is one; the executions
# of all its fuzzers are added up.
FUZZ_TARGETS := settings scenario store record simline
FUZZ_SECONDS ?= 90
FUZZ_JOBS ?= $(JOBS)
FUZZ_MAX_LEN ?= 262144
fuzz:
	@scripts/install-deps --fuzz
	@CC=clang-14 CXX=clang++-14 $(CMAKE) -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DZEST_FUZZ=ON -DZEST_TESTS=OFF -DZEST_BENCH=OFF -DZEST_DESKTOP=OFF >/dev/null
	@$(CMAKE) --build build/fuzz -j $(JOBS) $(addprefix --target zest-fuzz-,$(FUZZ_TARGETS))
	@for t in $(FUZZ_TARGETS); do \
	  mkdir -p build/fuzz/corpus/$$t build/fuzz/$$t; rm -f build/fuzz/$$t/fuzz-*.log; \
	  dict=; [ -f fuzz/$$t.dict ] && dict=-dict=$(CURDIR)/fuzz/$$t.dict; \
	  echo "== fuzzing $$t for $(FUZZ_SECONDS) s ($(FUZZ_JOBS) fuzzers)"; \
	  (cd build/fuzz/$$t && ../zest-fuzz-$$t -jobs=$(FUZZ_JOBS) -workers=$(FUZZ_JOBS) -max_total_time=$(FUZZ_SECONDS) \
	    -max_len=$(FUZZ_MAX_LEN) $$dict -print_final_stats=1 -artifact_prefix=$(CURDIR)/build/fuzz/ \
	    ../corpus/$$t $(CURDIR)/fuzz/corpus/$$t > ../$$t.log 2>&1); status=$$?; \
	  cat build/fuzz/$$t/fuzz-*.log >> build/fuzz/$$t.log; \
	  grep -hE 'ERROR|crash-' build/fuzz/$$t/fuzz-*.log; \
	  grep -h '^simline:' build/fuzz/$$t/fuzz-*.log | \
	    awk '{ ran += $$2; all += $$4 } END { if (all) printf "simline: %d of %d lines ran a command\n", ran, all }'; \
	  grep -h 'stat::number_of_executed_units' build/fuzz/$$t/fuzz-*.log | \
	    awk -v t=$$t '{ n += $$2 } END { printf "%s: %d executions\n", t, n }'; \
	  if [ $$status -ne 0 ] || grep -qE 'ERROR|crash-' build/fuzz/$$t.log; then echo "fuzzing $$t found a fault: build/fuzz/$$t.log"; exit 1; fi; \
	done

# The server under load on loopback: wrk mixes against SQLite and PostgreSQL with one and three
# servers behind nginx, about two minutes (LOAD_SECONDS per run, 5 by default), twelve cores.
loadtest: build
	@scripts/loadtest $(LOAD_SECONDS)

# The long fault tests: servers killed during writes, PostgreSQL restarted and failed over under
# load (promoted by the test, and by Patroni with etcd), a full disk under either engine, the Redis rank cache flushed and lost; the short ones run
# in make test.
faults: build
	@scripts/install-deps --bench
	@scripts/faults

clean:
	rm -rf build
