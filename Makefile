# Set-up, build, demo and tests. Every target installs what is missing first.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo
export LIBGL_ALWAYS_SOFTWARE = 1

.PHONY: all deps build demo debris-demo test fuzz bench check-sanitize clean

all: build

deps:
	@scripts/install-deps

build: deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) > /dev/null
	@cmake --build $(BUILD) -j $(JOBS)

# The gallery of every style, then a short clip made from the sample (a pan and zoom onto the face)
# through the effect.
demo: build
	@mkdir -p out
	$(BUILD)/zolfx gallery --in samples/astronaut.jpg --out out/gallery.png
	$(BUILD)/zolfx clip --in samples/astronaut.jpg --out out/demo-source.mp4 --size 640x360 --seconds 4 \
	  --zoom 1.8 --focus 0.44,0.27
	$(BUILD)/zolfx render --in out/demo-source.mp4 --out out/demo.mp4

# Sparks breaking off a keyed figure: a striped disc on a transparent background moving right
# (24 pictures made by scripts/make-disc-frames), rendered picture by picture into out/debris/.
debris-demo: build
	@mkdir -p out/debris
	scripts/make-disc-frames out/disc
	$(BUILD)/zolfx render --in 'out/disc/%04d.png' --out 'out/debris/%05d.png' --fps 30 \
	  --set Material=Sparks --set Debris=1 --set Scope=Person

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# Every libFuzzer target (clang, AddressSanitizer and UndefinedBehaviorSanitizer) for FUZZ_SECONDS
# each, starting from its corpus in tests/fuzz/corpus/. A crashing input is left in
# build-fuzz/fuzz-artifacts/<target>/; keep it as a regression case in tests/fuzz/corpus/<target>/.
FUZZ_SECONDS ?= 20
fuzz: deps
	@CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZOL_FUZZ=ON -DZOL_SANITIZE=ON \
	  -DZOL_FUZZ_SECONDS=$(FUZZ_SECONDS) > /dev/null
	@cmake --build build-fuzz -j $(JOBS) --target fuzz_targets
	@ASAN_OPTIONS=detect_leaks=0 cmake --build build-fuzz --target fuzz

# Benchmarks print tables; run them on a quiet machine.
bench: build
	$(BUILD)/bench/frame_bench
	$(BUILD)/bench/detector_bench
	$(BUILD)/bench/face_pipeline_bench
	$(BUILD)/bench/text_bench
	$(BUILD)/bench/tracking_bench
	$(BUILD)/bench/logo_bench

# AddressSanitizer and UndefinedBehaviorSanitizer build of the tests.
check-sanitize: deps
	@cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DZOL_SANITIZE=ON > /dev/null
	@cmake --build build-asan -j $(JOBS)
	cd build-asan && ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp \
	  ctest --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD) build-asan build-fuzz out
