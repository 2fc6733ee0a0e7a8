# The two commands of the README, and the pieces they are made of.
#   make run    install what is missing, build, start the program
#   make test   install what is missing, build, run every test (plain, ASan+UBSan, TSan, fuzzing)

JOBS ?= $(shell nproc)
CMAKE_GEN = -G Ninja
FUZZ_SECONDS ?= 20

.PHONY: run test deps build package test-plain test-asan test-tsan test-fuzz bench format clean

deps:
	./scripts/install-deps

build: deps
	cmake -S . -B build $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build build -j $(JOBS)

# The main window. Without a display the program says so in one line (exit status 1); a sample text
# is then played on the sound device with its exact timeline.
run: build
	./build/bin/tavy || { status=$$?; [ $$status -eq 1 ] || exit $$status; \
	  ./build/bin/tavy-cli play --text 'CQ CQ DE JA1ZLO JA1ZLO K ' --speed 60 --audio --events -; }

# The Debian package, build/package/tavy_<version>_<arch>.deb: `apt install ./build/package/tavy_*.deb`.
package: build
	cmake --build build --target package

test: deps test-plain test-asan test-tsan test-fuzz

test-plain: build
	ctest --test-dir build --output-on-failure -j $(JOBS)

test-asan: deps
	cmake -S . -B build-asan $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DTAVY_SANITIZE=address
	cmake --build build-asan -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir build-asan --output-on-failure -j $(JOBS)

test-tsan: deps
	cmake -S . -B build-tsan $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVY_SANITIZE=thread
	cmake --build build-tsan -j $(JOBS) --target threaded_tests
	ctest --test-dir build-tsan -L threaded --output-on-failure -j $(JOBS)

test-fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B build-fuzz $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVY_FUZZ=ON
	cmake --build build-fuzz -j $(JOBS) --target fuzzers
	./scripts/run-fuzzers build-fuzz/bin $(FUZZ_SECONDS)

bench: build
	cmake --build build -j $(JOBS) --target benchmarks
	for b in build/bin/*_bench; do echo "== $$b"; $$b; done

format:
	git ls-files '*.h' '*.cpp' | xargs clang-format -i

clean:
	rm -rf build build-asan build-tsan build-fuzz
