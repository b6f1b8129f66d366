# The whole set-up on a fresh Debian 12 machine:
#   make run    installs what is missing, builds, starts the program
#   make test   the same set-up plus the test packages, then every test: in the normal
#               build, again under AddressSanitizer and UBSan, the threaded core and the
#               window's threads under ThreadSanitizer, then the fuzz targets' fixed runs
#   make fuzz   the fuzz targets at random on all cores (FUZZ_SECONDS each, 600 unless given);
#               each failing input lands in tests/fuzz/regressions/

# the program alone (make run, make build, the install line) and the test builds live apart,
# so that neither inherits the other's options
BUILD      ?= build
TEST_BUILD ?= build-tests
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
FUZZ_BUILD ?= build-fuzz
JOBS       ?= $(shell nproc)

PACKAGES      := cmake g++ make pkg-config libgtk2.0-dev libpng-dev zlib1g-dev librsvg2-dev libseccomp-dev
TEST_PACKAGES := googletest libgtest-dev xvfb xauth openbox xdotool xclip wmctrl x11-utils \
                 desktop-file-utils mandoc man-db file clang libclang-rt-14-dev \
                 xfce4-settings dbus-daemon oxygen-icon-theme gtk-update-icon-cache \
                 libgtk-3-dev libgtk-4-dev qtbase5-dev qt6-base-dev libqt5svg5 libqt6svg6 \
                 papirus-icon-theme breeze-icon-theme moka-icon-theme tango-icon-theme gnome-icon-theme \
                 faenza-icon-theme mate-icon-theme elementary-xfce-icon-theme lxde-icon-theme \
                 adwaita-icon-theme hicolor-icon-theme python3 appstream icon-naming-utils

.PHONY: run test test-normal test-sanitized test-tsan test-fuzz fuzz fuzz-build build deps test-deps screenshots clean

run: deps build
	./$(BUILD)/glimmerbox

# one after the other, also under make -j
test: deps test-deps
	$(MAKE) --no-print-directory test-normal
	$(MAKE) --no-print-directory test-sanitized
	$(MAKE) --no-print-directory test-tsan
	$(MAKE) --no-print-directory test-fuzz

test-normal:
	cmake -S . -B $(TEST_BUILD) -DCMAKE_BUILD_TYPE=Release -DGLIMMER_TESTS=ON -DGLIMMER_WERROR=ON
	cmake --build $(TEST_BUILD) -j $(JOBS)
	cd $(TEST_BUILD) && ctest --output-on-failure -j $(JOBS)
	@grep -h '^\[figure\]' $(TEST_BUILD)/Testing/Temporary/LastTest.log || true

# Every test again, with AddressSanitizer, UBSan and LeakSanitizer (tests/lsan.supp).
test-sanitized:
	cmake -S . -B $(ASAN_BUILD) -DGLIMMER_TESTS=ON -DGLIMMER_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ctest --output-on-failure -j $(JOBS)
	@grep -h '^\[figure\]' $(ASAN_BUILD)/Testing/Temporary/LastTest.log || true

# The tests that run or rest on the decode pool and the walker, and the window tests of the
# fill, the picture loader, the text measuring and the soak, under ThreadSanitizer.
test-tsan:
	cmake -S . -B $(TSAN_BUILD) -DGLIMMER_TESTS=ON -DGLIMMER_TSAN=ON -DGLIMMER_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(TSAN_BUILD) -j $(JOBS)
	cd $(TSAN_BUILD) && ctest --output-on-failure -j $(JOBS)

# The libFuzzer targets, the same runs on every machine: each replays its regression corpus
# (tests/fuzz/regressions/TARGET/) and seeds, then tries a fixed number of inputs from seed 1.
test-fuzz: fuzz-build
	cd $(FUZZ_BUILD)/tests/fuzz && ctest --output-on-failure -j 2
	@grep -h -E '^[a-z_]+_fuzz: ' $(FUZZ_BUILD)/tests/fuzz/Testing/Temporary/LastTest.log || true

# Exploration at random, apart from the tests: every target at once on all cores for
# FUZZ_SECONDS each; an input that fails is written into its regression corpus, to be
# committed with its mend.
FUZZ_SECONDS ?= 600
fuzz: deps test-deps fuzz-build
	tests/fuzz/explore-fuzzers.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

fuzz-build:
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	      -DGLIMMER_FUZZ=ON -DGLIMMER_TESTS=OFF -DGLIMMER_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target png_decode_fuzz name_rules_fuzz png_diagnose_fuzz index_theme_fuzz \
	      svg_diagnose_fuzz

# options named in full, so that a build folder configured by hand with others is put right
build:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DGLIMMER_TESTS=OFF -DGLIMMER_WERROR=OFF \
	      -DGLIMMER_SANITIZE=OFF -DGLIMMER_TSAN=OFF -DGLIMMER_FUZZ=OFF
	cmake --build $(BUILD) -j $(JOBS) --target glimmerbox

deps:
	@tools/install-packages $(PACKAGES)

test-deps:
	@tools/install-packages $(TEST_PACKAGES)

# The README's pictures, taken again under Xvfb on the Oxygen theme.
screenshots: deps test-deps
	@tools/install-packages oxygen-icon-theme
	cmake -S . -B $(TEST_BUILD) -DCMAKE_BUILD_TYPE=Release -DGLIMMER_TESTS=ON
	cmake --build $(TEST_BUILD) -j $(JOBS) --target glimmer_screenshots
	tools/take-screenshots $(TEST_BUILD) docs

clean:
	rm -rf $(BUILD) $(TEST_BUILD) $(ASAN_BUILD) $(TSAN_BUILD) $(FUZZ_BUILD)
