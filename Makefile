# make run   : build and start the console on the embedded default (SQLite, simulated controller)
# make test  : build and run every test (no display needed)
# make bench : build and run the benchmarks

BUILD   ?= build
JOBS    ?= $(shell nproc)
WERROR  ?= $(if $(TELVO_WERROR),$(TELVO_WERROR),OFF)

PACKAGES = cmake make g++ pkg-config qt6-base-dev libqt6sql6-sqlite libqt6sql6-psql \
           libqt6sql6-odbc libgl-dev libgtest-dev libgmock-dev libbenchmark-dev \
           postgresql fonts-dejavu-core

.PHONY: all deps configure build run test bench clean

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

clean:
	rm -rf $(BUILD)
