# Orvelle: `make run` builds and starts the instrument, `make test` builds and runs every test.
JOBS ?= $(shell nproc)
RELEASE := build/release
SANITIZE := build/asan
BENCH := build/bench

.PHONY: run test bench deps build build-asan clean

deps:
	bash scripts/setup-deps.sh

build: deps
	cmake -S . -B $(RELEASE) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(RELEASE) -j $(JOBS)

build-asan: deps
	cmake -S . -B $(SANITIZE) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVELLE_SANITIZE=ON
	cmake --build $(SANITIZE) -j $(JOBS)

run: build
	$(RELEASE)/app/orvelle $(ARGS)

test: build build-asan
	cd $(RELEASE) && ctest --output-on-failure -j $(JOBS)
	cd $(SANITIZE) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

bench: deps
	cmake -S . -B $(BENCH) -DCMAKE_BUILD_TYPE=Release -DORVELLE_BUILD_TESTS=OFF -DORVELLE_BUILD_BENCH=ON
	cmake --build $(BENCH) -j $(JOBS)
	$(BENCH)/bench/orvelle_bench $(ARGS)

clean:
	rm -rf build
