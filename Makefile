# The user's commands. Every target installs what is missing, configures, builds what it
# needs and runs with the loopback guard: nothing leaves 127.0.0.0/8.
export VEXMUND_NET_GUARD := loopback
MAKEFLAGS += --no-print-directory

JOBS        ?= $(shell nproc)
BUILD_TYPE  ?= RelWithDebInfo
FUZZ_SECONDS ?= 60
CMAKE_FLAGS ?=

.PHONY: all deps demo test bench screenshots package check-asan check-tsan fuzz clean

all: build/.built

deps:
	@scripts/install-deps.sh test

# configure(dir, extra cmake flags)
define configure
	@cmake -S . -B $(1) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(CMAKE_FLAGS) $(2) >/dev/null
endef

build/.built: deps FORCE
	$(call configure,build,-DVEXMUND_TESTS=ON)
	@cmake --build build -j $(JOBS)
	@touch $@

test: build/.built
	cd build && ctest --output-on-failure -j $(JOBS) --timeout 600

bench:
	@scripts/install-deps.sh dev
	$(call configure,build,-DVEXMUND_TESTS=ON)
	@cmake --build build -j $(JOBS) --target benchmarks
	@scripts/run-benchmarks.sh build

# One PNG per window state in build/screenshots, from scripted walks against the simulator.
screenshots: build/.built
	@scripts/screenshots.sh build

# The demo needs only what running needs: the tool, its English module and the simulator.
demo:
	@scripts/install-deps.sh run
	$(call configure,build,-DVEXMUND_TESTS=OFF)
	@cmake --build build -j $(JOBS) --target vexmund camsim LANG_EN
	@scripts/demo.sh build

# The Debian package, package/vexmund_VERSION_ARCH.deb: a build of its own without the tests,
# laid out for /usr (the English module in /usr/lib/<multiarch>/vexmund), then cpack.
package:
	@scripts/install-deps.sh dev
	$(call configure,build-package,-DVEXMUND_TESTS=OFF -DCMAKE_INSTALL_PREFIX=/usr)
	@cmake --build build-package -j $(JOBS)
	@cd build-package && cpack -G DEB -B $(CURDIR)/package
	@ls package/*.deb

check-asan: export ASAN_OPTIONS := detect_leaks=1:abort_on_error=0
check-asan: export LSAN_OPTIONS := suppressions=$(CURDIR)/tests/support/lsan.supp:print_suppressions=0
check-asan: export UBSAN_OPTIONS := print_stacktrace=1:halt_on_error=1
check-asan:
	@scripts/install-deps.sh dev
	$(call configure,build-asan,-DVEXMUND_SANITIZE=address)
	@cmake --build build-asan -j $(JOBS)
	cd build-asan && ctest --output-on-failure -j $(JOBS) --timeout 900

check-tsan: export TSAN_OPTIONS := suppressions=$(CURDIR)/tests/support/tsan.supp:halt_on_error=1:second_deadlock_stack=1
check-tsan:
	@scripts/install-deps.sh dev
	$(call configure,build-tsan,-DVEXMUND_SANITIZE=thread)
	@cmake --build build-tsan -j $(JOBS)
	cd build-tsan && ctest --output-on-failure -j $(JOBS) --timeout 900

fuzz:
	@scripts/install-deps.sh dev
	$(call configure,build-fuzz,-DVEXMUND_FUZZ=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)
	@cmake --build build-fuzz -j $(JOBS) --target fuzzers
	@scripts/run-fuzzers.sh build-fuzz $(FUZZ_SECONDS)

clean:
	rm -rf build build-asan build-tsan build-fuzz build-package package

FORCE:
