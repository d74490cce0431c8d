# VeboChat — the two commands that matter:
#   make run    set everything up on a fresh Debian machine, build, start the stand-in service and the app
#   make test   set up the same way and run every test
# Also: make build (set-up and build only), make bench (benchmarks), make clean.

SHELL := /bin/bash
BUILD ?= build
JOBS ?= $(shell nproc)
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
CMAKE_FLAGS ?=

APT_PACKAGES := build-essential cmake pkg-config nodejs \
  libwebkit2gtk-4.1-dev libgtk-3-dev libegl-dev libayatana-appindicator3-dev libkeybinder-3.0-dev libsecret-1-dev \
  libsodium-dev libarchive-dev libcurl4-openssl-dev nlohmann-json3-dev libbrotli-dev libidn2-dev \
  libgtest-dev libgmock-dev googletest libbenchmark-dev \
  xvfb xauth openbox gnome-keyring dbus-x11 libglib2.0-bin webkit2gtk-driver chromium minisign xdotool desktop-file-utils xdg-utils \
  fonts-noto-color-emoji python3-gi poppler-utils
# What WebKit needs to capture the microphone and to decode and play synthesised speech.
APT_PACKAGES += gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad gstreamer1.0-libav

.PHONY: all run test build bench deps system-deps node-deps web native app clean test-unit test-integration test-web test-e2e

all: build

## set-up ------------------------------------------------------------------------------------------

deps: system-deps node-deps

# Installs only what is missing, so a second run costs one dpkg query.
system-deps:
	@installed=" $$(dpkg-query -W -f='$${Package} $${db:Status-Abbrev}\n' $(APT_PACKAGES) 2>/dev/null | awk '$$2 == "ii" { printf "%s ", $$1 }')"; \
	missing=$$(for p in $(APT_PACKAGES); do [[ "$$installed" == *" $$p "* ]] || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	  echo "Installing system packages:" $$missing; \
	  $(SUDO) apt-get update -qq && DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq $$missing; \
	fi

node-deps: node_modules/.package-lock.json

node_modules/.package-lock.json: package.json package-lock.json
	npm ci --no-audit --no-fund
	@touch $@

## build -------------------------------------------------------------------------------------------

build: deps web native

# Everything the front-end build reads (`tsc -b` checks tests/web and tests/playwright too).
# dist/index.html stands for the whole bundle: the build writes it, and a failed build
# leaves it out (Vite empties dist/ first), so the next run tries again. When the bundle
# is not rebuilt, its files keep their times and CMake neither embeds nor links again.
WEB_INPUTS := $(shell find web config tests/web tests/playwright -type f 2>/dev/null) \
  package.json package-lock.json vite.config.ts vitest.config.ts $(wildcard tsconfig*.json)

web: dist/index.html

dist/index.html: $(WEB_INPUTS) node_modules/.package-lock.json
	npm run build

configure = cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)

native: system-deps
	$(configure)
	cmake --build $(BUILD) -j $(JOBS)

# The application alone, without the test programs.
app: deps web
	$(configure)
	cmake --build $(BUILD) -j $(JOBS) --target vebochat

## run ---------------------------------------------------------------------------------------------

run: app
	@scripts/run-app.sh $(BUILD)/vebochat

## test --------------------------------------------------------------------------------------------

# Tests use their own build with the test-only hooks (test host names and certificates).
test: deps web
	cmake -S . -B $(BUILD)-test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEBO_TEST_HOOKS=ON $(CMAKE_FLAGS)
	cmake --build $(BUILD)-test -j $(JOBS)
	@scripts/run-tests.sh $(BUILD)-test

## benchmarks --------------------------------------------------------------------------------------

bench: deps web
	cmake -S . -B $(BUILD)-bench -DCMAKE_BUILD_TYPE=Release -DVEBO_BUILD_BENCH=ON -DVEBO_BUILD_TESTS=OFF
	cmake --build $(BUILD)-bench -j $(JOBS)
	@scripts/run-benchmarks.sh $(BUILD)-bench

clean:
	rm -rf $(BUILD) $(BUILD)-test $(BUILD)-bench dist
