# The two commands of the README, and the pieces they are made of.
#   make run    install what is missing, build, start the program
#   make test   install what is missing, build, run every test (plain, ASan+UBSan, TSan, fuzzing)

JOBS ?= $(shell nproc)
CMAKE_GEN = -G Ninja
FUZZ_SECONDS ?= 20
# Warnings stop the test builds only; a user's `make run` builds with whatever the compiler says.
WERROR ?= OFF
# ccache keys on paths relative to the checkout, so a second clone or worktree of the same code
# (a CI run beside a developer's tree) reuses the objects the first one built.
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1

.PHONY: run test deps deps-test build package test-plain test-asan test-tsan test-fuzz test-release test-sound-servers bench format clean

deps:
	./scripts/install-deps

deps-test:
	./scripts/install-deps --test

build: deps
	cmake -S . -B build $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVY_WERROR=$(WERROR)
	cmake --build build -j $(JOBS)

# The main window. Without a display the program says so in one line (exit status 1); a sample text
# is then played on the sound device with its exact timeline.
run: build
	./build/bin/tavy || { status=$$?; [ $$status -eq 1 ] || exit $$status; \
	  ./build/bin/tavy-cli play --text 'CQ CQ DE JA1ZLO JA1ZLO K ' --speed 60 --audio --events -; }

# The Debian package, build/package/tavy_<version>_<arch>.deb: `apt install ./build/package/tavy_*.deb`.
package: build
	cmake --build build --target package

test: deps-test test-plain test-sound-servers test-asan test-tsan test-fuzz test-release

test-plain test-sound-servers test-asan test-tsan test-fuzz test-release: WERROR = ON

# The end-to-end tests through private sound servers (label e2e-audio) run on their own, one at a
# time, on the optimized build: they play in real time. A practice that fails is played once more:
# a fault of the audio path fails both, while a virtual build machine that stalls the server for
# tens of ms now and then fails one in many.
test-plain: deps-test build
	ctest --test-dir build --output-on-failure -j $(JOBS) -LE e2e-audio

test-sound-servers: deps-test build
	ctest --test-dir build --output-on-failure -L e2e-audio --repeat until-pass:2

test-asan: deps-test
	cmake -S . -B build-asan $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DTAVY_SANITIZE=address -DTAVY_WERROR=$(WERROR)
	cmake --build build-asan -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir build-asan --output-on-failure -j $(JOBS) -LE e2e-audio

test-tsan: deps-test
	cmake -S . -B build-tsan $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVY_SANITIZE=thread -DTAVY_WERROR=$(WERROR)
	cmake --build build-tsan -j $(JOBS) --target threaded_tests
	ctest --test-dir build-tsan -L threaded --output-on-failure -j $(JOBS)

test-fuzz: deps-test
	CC=clang CXX=clang++ cmake -S . -B build-fuzz $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVY_FUZZ=ON -DTAVY_WERROR=$(WERROR)
	cmake --build build-fuzz -j $(JOBS) --target fuzzers
	./scripts/run-fuzzers build-fuzz/bin $(FUZZ_SECONDS)

# The build type users and packagers choose must compile (-O3) as cleanly as the others; every
# header must compile on its own.
test-release: deps-test
	cmake -S . -B build-release $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DTAVY_WERROR=$(WERROR)
	cmake --build build-release -j $(JOBS) --target all header_check

bench: deps-test build
	cmake --build build -j $(JOBS) --target benchmarks
	for b in build/bin/*_bench; do echo "== $$b"; $$b; done
	echo "== bench/window_bench.py"; python3 bench/window_bench.py --tavy build/bin/tavy
	echo "== build/bin/window_memo_latency"; SDL_AUDIODRIVER=dummy xvfb-run -a build/bin/window_memo_latency

format:
	git ls-files '*.h' '*.cpp' | xargs clang-format -i

clean:
	rm -rf build build-asan build-tsan build-fuzz build-release
