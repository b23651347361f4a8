# The two commands a newcomer needs: `make play` and `make test`.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: setup configure build play test sanitize bench clean install deb monkey mutate soak fuzz fuzz-short web play-web test-web

setup:
	bash tools/setup.sh

configure: setup
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

play: build
	./$(BUILD)/brickling

# Warnings are errors here, so what passes locally passes in CI.
test:
	$(MAKE) build BUILD=$(BUILD) CMAKE_FLAGS="$(CMAKE_FLAGS) -DBRICKLING_WERROR=ON"
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

sanitize:
	$(MAKE) test BUILD=build-asan CMAKE_FLAGS="-DBRICKLING_SANITIZE=ON -DBRICKLING_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug"

# The long abuse runs (docs/TESTING.md); the short ones are part of `make test`.
MONKEY_SECONDS ?= 600
monkey: build
	./$(BUILD)/tests/abuse/brickling_abuse monkey --seconds $(MONKEY_SECONDS) --seed $${SEED:-1}

mutate: build
	./$(BUILD)/tests/abuse/brickling_abuse mutate --seconds 20 --seed $${SEED:-1}

soak: build
	./$(BUILD)/tests/abuse/brickling_abuse soak --replays 50
	./$(BUILD)/tests/abuse/brickling_abuse walks --replays 200 tests/playtests/walk.play
	bash tests/abuse/window_starts.sh ./$(BUILD)/brickling 50

FUZZ_SECONDS ?= 600
fuzz: setup
	bash tools/fuzz.sh $(FUZZ_SECONDS)

fuzz-short: setup
	bash tools/fuzz.sh 10

# Every benchmark in bench/, then docs/PERFORMANCE.md from their figures.
bench:
	$(MAKE) build BUILD=build-rel CMAKE_FLAGS="-DCMAKE_BUILD_TYPE=Release"
	mkdir -p build-rel/bench-results
	for b in build-rel/bench/*_bench; do \
	  case $$(basename $$b) in render_bench|window_bench) pre=LD_PRELOAD=$$PWD/build-rel/libmalloc_count.so;; *) pre=;; esac; \
	  env $$pre $$b --benchmark_out=build-rel/bench-results/$$(basename $$b).json --benchmark_out_format=json || exit 1; \
	done
	python3 tools/perf_report.py build-rel/bench-results docs/PERFORMANCE.md

# Installs into $(DESTDIR)$(PREFIX): bin/, share/brickling/, the menu entry,
# icons, AppStream metadata and the man page.
PREFIX ?= /usr/local
install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

# A Debian package, build-deb/brickling_VERSION_ARCH.deb, for `apt install ./...`.
deb:
	$(MAKE) build BUILD=build-deb CMAKE_FLAGS="-DCMAKE_BUILD_TYPE=Release -DBRICKLING_BENCH=OFF -DBRICKLING_TESTS=OFF"
	cd build-deb && cpack -G DEB
	dpkg-deb -I build-deb/brickling_*.deb

clean:
	rm -rf $(BUILD)

# The browser build (WebAssembly): its wasm libraries are built once into a
# cache outside the repo (BRICKLING_WEB_CACHE, default ~/.cache/brickling-web).
WEB_BUILD ?= build-web
web: setup
	bash tools/web/setup.sh
	JOBS=$(JOBS) bash tools/web/build.sh $(WEB_BUILD)

# Builds if needed, then serves the game on 127.0.0.1 and prints the address.
play-web: web
	python3 tools/web/serve.py $(WEB_BUILD)/site

# Headless Chromium plays the page from the menu into stage 1.
test-web: web
	bash tools/web/test/run.sh $(WEB_BUILD)/site
