# make demo: set up, build, install into .venv and run the quickstart example.
# make test: set up, build, install, then run every C++ and Python test.
# make wheel: a manylinux wheel in dist/; make test-wheel: the Python tests against it, in a fresh venv.
# make test-sanitize: every test under AddressSanitizer and UndefinedBehaviorSanitizer.
# make fuzz: each libFuzzer target for FUZZ_SECONDS (default 60).
# make bench: throughput and peak memory of every format beside the peer tools (KIVO_BENCH_SCALE
# scales the generated documents; peers go into their own venv, build/bench-venv).
PY      := .venv/bin/python
CMAKE   := .venv/bin/cmake
CTEST   := .venv/bin/ctest
BUILD   := build/py
JOBS    ?= $(shell nproc)
# WERROR=ON fails the build on any compiler warning in our code (CI sets it; the quiet pip build
# shows a compiler's output only when the build fails).
WERROR  ?= OFF
PIP_BUILD = $(PY) -m pip install -q --no-build-isolation --no-deps \
	-C build-dir=$(BUILD) -C cmake.define.KIVO_BUILD_TESTS=ON -C cmake.define.KIVO_BUILD_BENCH=ON \
	-C cmake.define.KIVO_WERROR=$(WERROR) -C build.verbose=false .

.PHONY: setup build cpp test test-cpp test-python test-sweep test-sanitize fuzz demo bench clean wheel \
	test-wheel

setup:
	@bash scripts/install_deps.sh

build: setup
	CMAKE_BUILD_PARALLEL_LEVEL=$(JOBS) $(PIP_BUILD)

# Rebuild the C++ side only (library, tests, benches) in the same build tree.
cpp:
	$(CMAKE) --build $(BUILD) -j $(JOBS)

test: build
	$(MAKE) test-cpp test-python test-sweep

test-cpp:
	$(CTEST) --test-dir $(BUILD) --output-on-failure -j $(JOBS)

test-python:
	$(PY) -m pytest -q tests/python

# Every query over every corpus and fixture document, each in a child process with time and
# memory limits; anything but a result or a KivoError fails.
test-sweep:
	$(PY) tests/robustness/run_corpus.py --jobs $(JOBS) --timeout 60 --memory-gib 4 > build/sweep.log \
		|| (tail -40 build/sweep.log; exit 1)
	@grep '^== ' build/sweep.log

test-sanitize: setup
	JOBS=$(JOBS) bash scripts/test_sanitize.sh

fuzz: setup
	bash scripts/fuzz.sh

wheel: setup
	JOBS=$(JOBS) bash scripts/build_wheel.sh

test-wheel: wheel
	bash scripts/test_wheel.sh

BENCH_VENV := build/bench-venv
BENCH_PEERS := pymupdf pymupdf4llm pypdfium2 pdfplumber pypdf python-docx mammoth openpyxl pandas \
	beautifulsoup4 html2text

$(BENCH_VENV)/bin/python:
	python3 -m venv $(BENCH_VENV)
	$(BENCH_VENV)/bin/python -m pip install -q $(BENCH_PEERS)

bench: build $(BENCH_VENV)/bin/python
	$(PY) bench/run_all.py --peers $(BENCH_VENV)/bin/python --json build/bench.json

demo: build
	$(PY) examples/quickstart.py

clean:
	rm -rf build dist
