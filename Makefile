# make test: install what is missing, build native and Windows (with GCC and with clang), make
#            the release zip, run every test.
# make run:  install, build, and run the recorder (a headless demo without a display).
# make dist: the release, build/dist/uRekko-VERSION-win64.zip.
# make bench: record the bench capture folders once (X11 programs on a private Xvfb), run the
#             compilation bench natively and the capture bench under Wine.
# make bench-speed: the compilation against the build before its speed work, on every bench
#             recording, two cores and one, natively and under Wine.
# make soak:  a ten-minute recording under Wine with memory and objects sampled (SOAK_SECONDS).
# make check-decoders: the GIFs of the bench recordings as Chromium, ImageMagick and ffmpeg show
#             them, frame by frame, against giflib (installs Chromium).
.PHONY: all deps native native-asan windows windows-clang dist fuzz-build fuzz test test-native test-windows test-fuzz run bench bench-compile bench-capture bench-speed soak check-decoders clean

JOBS ?= $(shell nproc)
WINEPREFIX_DIR := $(CURDIR)/build/windows/wineprefix
# Runs a command in the Wine environment that the scripts take from tools/wine-env.sh.
WINE_ENV := WINEPREFIX=$(WINEPREFIX_DIR) tools/with-wine-env.sh

all: native windows

deps:
	@tools/install-deps.sh

# A target a preset of CMakePresets.json, configured and built (fuzz-build: the preset fuzz).
# windows-clang builds the programs only, with clang and lld, warnings as errors, so that the
# code stays portable.
native native-asan windows windows-clang fuzz-build: deps
	cmake --preset $(@:fuzz-build=fuzz) >/dev/null
	cmake --build --preset $(@:fuzz-build=fuzz) -j $(JOBS)

dist: windows
	cmake --build --preset windows --target dist

# make fuzz FUZZ_SECONDS=600: every fuzz target for that long.
FUZZ_SECONDS ?= 60
fuzz: fuzz-build
	tools/run-fuzz.sh $(FUZZ_SECONDS)

# A few seconds per target keeps them building and passing.
test-fuzz: fuzz-build
	tools/run-fuzz.sh 5

test-native: native native-asan
	ctest --preset native -j $(JOBS)
	ctest --preset native-asan -j $(JOBS)

# A fresh Wine prefix per run, made before the tests so that parallel tests don't race to make it.
# The tests include the release zip's (made by its first test) and the clang build's checks,
# in the same prefix.
test-windows: windows windows-clang dist
	rm -rf $(WINEPREFIX_DIR)
	tools/with-xvfb.sh sh -c '$(WINE_ENV) wineboot -i && $(WINE_ENV) wineserver -w && \
	    $(WINE_ENV) ctest --preset windows -j $(JOBS) && \
	    $(WINE_ENV) ctest --preset windows-clang'

# The folders build on the layers below them only (HACKING.md), from the include lines and from
# the object files of both builds.
.PHONY: test-layers
test-layers: native windows
	tools/check-layers.py build/native build/windows

test: test-layers test-native test-fuzz test-windows

run: windows
	tools/demo.sh build/windows/bin/uRekko.exe

# Capture speed on a private display large enough for a 1280 x 720 area.
bench-capture: windows
	XVFB_SCREEN=1920x1080x24 tools/with-xvfb.sh sh -c '$(WINE_ENV) wine build/windows/bin/capture_bench.exe'

BENCH_CAPTURES := build/bench-captures
bench-compile: native
	build/native/bin/gif_bench
	bench/make-captures.sh build/native/bin $(BENCH_CAPTURES)
	build/native/bin/compile_bench $(BENCH_CAPTURES)/editor $(BENCH_CAPTURES)/desktop $(BENCH_CAPTURES)/notepad

# Whole rekko-gif runs, baseline and new in turns, best of 3; the GIFs must match byte for byte.
SPEED_FOLDERS := $(addprefix $(BENCH_CAPTURES)/,editor notepad desktop video desktop_720 desktop_1080)
SPEED_MODES := default,dither,compact
bench-speed: native windows
	bench/build-baseline.sh
	bench/make-captures.sh build/native/bin $(BENCH_CAPTURES)
	build/native/bin/compile_speed --modes $(SPEED_MODES) \
	    build/baseline/native/bin/rekko-gif build/native/bin/rekko-gif $(SPEED_FOLDERS)
	build/native/bin/compile_speed --one-core --modes $(SPEED_MODES) \
	    build/baseline/native/bin/rekko-gif build/native/bin/rekko-gif $(SPEED_FOLDERS)
	[ -d $(WINEPREFIX_DIR) ] || $(WINE_ENV) wineboot -i
	$(WINE_ENV) wineserver -p 60 && $(WINE_ENV) build/native/bin/compile_speed --wine \
	    --modes $(SPEED_MODES) build/baseline/windows/bin/rekko-gif.exe \
	    build/windows/bin/rekko-gif.exe $(BENCH_CAPTURES)/desktop_1080

bench: bench-compile bench-capture

# Outside "make test": it takes ten minutes and then the save.
soak: windows
	sh tests/soak/recorder_soak.sh build/windows/bin/uRekko.exe build/windows/bin/process_counts.exe

# Outside "make test": it installs Chromium and decodes every frame of every bench GIF four times.
check-decoders: native
	bench/make-captures.sh build/native/bin $(BENCH_CAPTURES)
	tests/decoders/check-decoders.sh build/native/bin $(SPEED_FOLDERS)

clean:
	rm -rf build
