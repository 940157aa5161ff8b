# Zest: the two set-up commands are `make play` and `make test`.
BUILD   := build/release
CMAKE   := cmake
JOBS    ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: play test build deps bench web serve asan clean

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

test: build
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

bench: build
	@$(BUILD)/zest-bench

asan: deps
	@$(CMAKE) --preset asan >/dev/null && $(CMAKE) --build build/asan -j $(JOBS) && ctest --test-dir build/asan --output-on-failure -j $(JOBS)

web:
	@ZEST_WEB_DEPS=1 scripts/install-deps
	@if [ -x scripts/build-web ]; then scripts/build-web && scripts/serve-web; else echo "The web build is not there yet."; exit 1; fi

serve:
	@scripts/serve-web

clean:
	rm -rf build
