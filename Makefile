# make run   : build and start the console on the embedded default (SQLite, simulated controller)
# make test  : build and run every test (no display needed)
# make bench : build and run the benchmarks
# make sanitize : build the tests with AddressSanitizer and UBSan in their own folder, run them

BUILD   ?= build
JOBS    ?= $(shell nproc)
WERROR  ?= $(if $(TELVO_WERROR),$(TELVO_WERROR),OFF)

PACKAGES = cmake make g++ pkg-config qt6-base-dev libqt6sql6-sqlite libqt6sql6-psql \
           libqt6sql6-odbc libgl-dev libgtest-dev libgmock-dev libbenchmark-dev \
           postgresql fonts-dejavu-core qtkeychain-qt6-dev libsecret-1-0 gnome-keyring \
           libsecret-tools dbus unixodbc odbc-postgresql

.PHONY: all deps configure build run test bench sanitize clean

all: build

deps:
	@missing=""; \
	for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'install ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  if [ "$$(id -u)" = 0 ]; then SUDO=""; \
	  elif command -v sudo >/dev/null 2>&1; then SUDO="sudo"; \
	  else echo "Please install these Debian packages as root:$$missing" >&2; exit 1; fi; \
	  $$SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -qq && \
	  $$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $$missing \
	    || { echo "Could not install:$$missing" >&2; exit 1; }; \
	fi

$(BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTELVO_WERROR=$(WERROR)

configure: deps $(BUILD)/CMakeCache.txt

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/console/ConfiguradorTelvoU

test: build
	QT_QPA_PLATFORM=offscreen tests/run-tests.sh $(BUILD) $(JOBS)

# make bench QUICK=1: each benchmark once on small sizes, figures not checked (for CI)
bench: build
	QT_QPA_PLATFORM=offscreen tests/run-bench.sh $(BUILD) $(if $(QUICK),--quick)

# Any report from our code fails the run: UBSan halts on its first finding, ASan and LSan
# always do. Full allocation stacks let a leak suppression name the test it belongs to.
SANITIZE_BUILD ?= build-sanitize
SANITIZE_FLAGS  = -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer
SANITIZE_SUPP   = $(CURDIR)/tests/sanitizers

sanitize: deps
	cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTELVO_WERROR=$(WERROR) \
	  -DTELVO_BENCH=OFF -DCMAKE_CXX_FLAGS="$(SANITIZE_FLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS="$(SANITIZE_FLAGS)"
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	QT_QPA_PLATFORM=offscreen \
	ASAN_OPTIONS=fast_unwind_on_malloc=0:detect_leaks=1 \
	LSAN_OPTIONS=suppressions=$(SANITIZE_SUPP)/lsan.supp \
	UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	  tests/run-tests.sh $(SANITIZE_BUILD) $(JOBS)

clean:
	rm -rf $(BUILD)
