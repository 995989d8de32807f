# qtv: the launcher on the host (virtual PC) and on DOS.
BUILD := build
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo
JOBS ?= $(shell nproc)

# Debian packages, and a command or file each one provides: what building
# and running qtv and the demo needs (make run), and what only the tests
# need besides (make test).
RUN_PACKAGES := cmake:cmake g++:g++ ninja-build:ninja pkg-config:pkg-config \
            libncurses-dev:/usr/include/ncursesw/ncurses.h \
            libpng-dev:/usr/include/png.h zlib1g-dev:/usr/include/zlib.h
TEST_PACKAGES := libgtest-dev:/usr/include/gtest/gtest.h \
            dosbox:dosbox tmux:tmux nodejs:node npm:npm chromium:chromium firefox-esr:firefox-esr pulseaudio:pulseaudio \
            clang:clang++ libclang-rt-dev:/usr/share/doc/libclang-rt-dev/copyright \
            console-setup-linux:/usr/share/consolefonts/Uni2-VGA16.psf.gz groff-base:groff \
            clang-format-14:clang-format-14 strace:strace \
            xvfb:Xvfb xterm:xterm rxvt-unicode:urxvt stterm:stterm xdotool:xdotool \
            locales:/usr/share/i18n/locales/en_US \
            dosfstools:/usr/sbin/mkfs.fat mtools:mcopy strace:strace
PACKAGES := $(RUN_PACKAGES) $(TEST_PACKAGES)

.PHONY: all host dos run demo install web web-demo serve dist test tests-configured bench deps deps-run clean sanitize fuzz-build fuzz-short fuzz pictures

all: host dos

# The tests only where GoogleTest is installed: make run needs none of them.
$(BUILD)/build.ninja: CMakeLists.txt
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS) \
	  -DQTV_TESTS=$(if $(wildcard /usr/include/gtest/gtest.h),ON,OFF)

# A build that make run configured without the tests gets them.
tests-configured: $(BUILD)/build.ninja
	@grep -q '^QTV_TESTS:BOOL=ON' $(BUILD)/CMakeCache.txt || cmake -S . -B $(BUILD) -DQTV_TESTS=ON

host: $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

# build/dos/QTV.COM and the DOS test programs (dos/dos.cmake).
dos: $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS) --target qtv_dos

# The demo runs in a copy, so the bundled files stay as they are: build/demo,
# made when missing and kept between runs (tools/demo_directory.sh); make demo
# makes it anew. Only what the run needs is built.
DEMO := $(BUILD)/demo
RUN_TARGETS := qtv qtv-command qtv-screen

run: deps-run $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS) --target $(RUN_TARGETS)
	@tools/demo_directory.sh $(BUILD)
	$(BUILD)/host/qtv $(DEMO)

demo: deps-run $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS) --target $(RUN_TARGETS)
	@tools/demo_directory.sh $(BUILD) --anew
	@echo "$(DEMO) made anew: play it with $(BUILD)/host/qtv $(DEMO)"

# qtv, qtv-screen, qtv-command and their manual pages qtv(1), qtv-screen(1), qtv-command(1)
# in $(DESTDIR)$(PREFIX)/bin and share/man/man1; qtv finds qtv-command beside itself.
PREFIX ?= /usr/local
DESTDIR ?=
install: deps-run $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS) --target $(RUN_TARGETS) qtv_manual_pages
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

# The README's pictures, from real runs in copies of the demo: the title
# screen (no key: the end of input breaks the wait), the closing screen, and
# the missing-file screen (no QTV.SCR).
PICTURES := $(BUILD)/pictures
pictures: deps host
	rm -rf $(PICTURES) && mkdir -p $(PICTURES)/title $(PICTURES)/closing $(PICTURES)/missing doc
	for d in title closing missing; do cp demo/QTV.DAT demo/KLEP1 $(PICTURES)/$$d/; done
	$(BUILD)/host/qtv-screen make demo/closing-screen.txt $(PICTURES)/closing/QTV.SCR --attr 1F
	cd $(PICTURES)/title && env -u COMSPEC QTV_SCREENSHOT=$(CURDIR)/doc/title-screen.png $(abspath $(BUILD))/host/qtv </dev/null >/dev/null
	cd $(PICTURES)/closing && echo | env -u COMSPEC QTV_SCREENSHOT=$(CURDIR)/doc/closing-screen.png $(abspath $(BUILD))/host/qtv >/dev/null
	cd $(PICTURES)/missing && echo | env -u COMSPEC QTV_SCREENSHOT=$(CURDIR)/doc/missing-file-screen.png $(abspath $(BUILD))/host/qtv >/dev/null

# The web page in build/web: QTV.COM and the game directory GAME (by default
# the demo, with its DOS KLEP1.COM) in the DOS engine of the npm package
# emulators, which the build installs into $(BUILD)/npm (web/npm.cmake).
GAME ?=
PORT ?= 8017
WEB_ENV := QTV_BINARY_DIR=$(abspath $(BUILD))

web-demo: $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS) --target qtv_web_demo

web: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS) --target qtv_dos qtv_web_demo qtv_npm_modules qtv_web_code_page qtv_web_launcher_facts
	$(WEB_ENV) node web/build.mjs $(if $(GAME),$(GAME),$(BUILD)/web-demo) $(BUILD)/dos/QTV.COM $(BUILD)/web

serve: web
	@$(WEB_ENV) node web/serve.mjs $(BUILD)/web $(PORT)

# The release's archives in build/dist (tools/dist.sh): the source tarball,
# the DOS zip and the web page's zip, the same bytes on every build of one
# commit (SOURCE_DATE_EPOCH, by default the commit's time).
DIST := $(BUILD)/dist
dist: dos web
	@tools/dist.sh . $(BUILD) $(DIST)

# Installs the missing packages as root, or names them for another user
# (tools/install_packages.sh).
deps-run:
	@tools/install_packages.sh $(RUN_PACKAGES)

deps:
	@tools/install_packages.sh $(PACKAGES)

test: deps tests-configured host dos web sanitize fuzz-short
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	@echo "Figures:"; grep -h -E "^(fault sweep|host fault sweep|signal storm|two launchers|ending signals|directory swaps|swap at the read)" $(BUILD)/Testing/Temporary/LastTest.log; \
	  cat $(FUZZ_BUILD)/figures/*.txt

# The host tests again, built with AddressSanitizer and UndefinedBehaviorSanitizer
# (GoogleTest too, from the sources libgtest-dev ships, so the vptr check stays
# on). Left out here: the DOSBox, web page and make dist tests, which take
# QTV.COM (no host flag reaches it, and this build makes none), the checks
# that read objects or sources (call cycles, include layers, core state), and the host fault sweep,
# which fails the program's own system calls, not the sanitizer runtime's
# (whose leak check does not run under strace).
SANITIZE_BUILD := $(BUILD)/sanitize
SANITIZE_FLAGS := -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -O0

$(SANITIZE_BUILD)/build.ninja: CMakeLists.txt
	cmake -S . -B $(SANITIZE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE= -DQTV_STATIC_PIE=OFF \
	  "-DCMAKE_CXX_FLAGS=$(SANITIZE_FLAGS)" -DQTV_GTEST_SOURCE=/usr/src/googletest

sanitize: deps $(SANITIZE_BUILD)/build.ninja
	cmake --build $(SANITIZE_BUILD) -j $(JOBS) --target qtv_tests
	cd $(SANITIZE_BUILD) && LSAN_OPTIONS=suppressions=$(CURDIR)/tests/sanitizer_leaks.supp:print_suppressions=0 \
	  ctest --output-on-failure -j $(JOBS) -E 'Dosbox|WebPage|Dist|cycles|include_layers|core_state|HostFaultSweep'

# libFuzzer (Debian's clang) on the item reader, the image load and a whole
# launch, from the seeds in fuzz/corpus: a few seconds each in make test,
# FUZZ_SECONDS each in make fuzz.
FUZZ_BUILD := $(BUILD)/fuzz
FUZZ_SECONDS ?= 600

$(FUZZ_BUILD)/build.ninja: fuzz/CMakeLists.txt
	cmake -S fuzz -B $(FUZZ_BUILD) -G Ninja -DCMAKE_CXX_COMPILER=clang++ \
	  -DQTV_GENERATED_DIR=$(abspath $(BUILD))/generated

fuzz-build: deps dos $(FUZZ_BUILD)/build.ninja
	cmake --build $(FUZZ_BUILD) -j $(JOBS)

fuzz-short: fuzz-build
	fuzz/run.sh $(FUZZ_BUILD) 3 $(FUZZ_BUILD)/figures

fuzz: fuzz-build
	fuzz/run.sh $(FUZZ_BUILD) $(FUZZ_SECONDS) $(FUZZ_BUILD)/figures

bench: host dos web
	@for b in $(BUILD)/host/bench_*; do [ -x "$$b" ] && "$$b"; done; true
	@$(WEB_ENV) node bench/web_page_figures.mjs $(BUILD)/web
	@node bench/dosbox_x_idle_figures.js --modules $(BUILD)/npm/node_modules --dos $(BUILD)/dos

clean:
	rm -rf $(BUILD)
