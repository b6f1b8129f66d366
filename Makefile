# The whole set-up on a fresh Debian 12 machine:
#   make run    installs what is missing, builds, starts the program
#   make test   the same set-up plus the test packages, then every test

BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc)

PACKAGES      := cmake g++ make pkg-config libgtk2.0-dev libpng-dev zlib1g-dev
TEST_PACKAGES := googletest libgtest-dev xvfb xauth openbox xdotool xclip wmctrl x11-utils \
                 desktop-file-utils mandoc man-db file

.PHONY: run test build deps test-deps clean

run: deps build
	./$(BUILD)/glimmerbox

test: deps test-deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DGLIMMER_WERROR=ON
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

build:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD) -j $(JOBS) --target glimmerbox

deps:
	@tools/install-packages $(PACKAGES)

test-deps:
	@tools/install-packages $(TEST_PACKAGES)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
