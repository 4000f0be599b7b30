# make demo: set up, build, install into .venv and run the quickstart example.
# make test: set up, build, install, then run every C++ and Python test.
# make wheel: a manylinux wheel in dist/; make test-wheel: the Python tests against it, in a fresh venv.
PY      := .venv/bin/python
CMAKE   := .venv/bin/cmake
CTEST   := .venv/bin/ctest
BUILD   := build/py
JOBS    ?= $(shell nproc)
PIP_BUILD = $(PY) -m pip install -q --no-build-isolation --no-deps \
	-C build-dir=$(BUILD) -C cmake.define.KIVO_BUILD_TESTS=ON -C cmake.define.KIVO_BUILD_BENCH=ON \
	-C build.verbose=false .

.PHONY: setup build cpp test test-cpp test-python demo bench clean wheel test-wheel

setup:
	@bash scripts/install_deps.sh

build: setup
	CMAKE_BUILD_PARALLEL_LEVEL=$(JOBS) $(PIP_BUILD)

# Rebuild the C++ side only (library, tests, benches) in the same build tree.
cpp:
	$(CMAKE) --build $(BUILD) -j $(JOBS)

test: build
	$(MAKE) test-cpp test-python

test-cpp:
	$(CTEST) --test-dir $(BUILD) --output-on-failure -j $(JOBS)

test-python:
	$(PY) -m pytest -q tests/python

wheel: setup
	JOBS=$(JOBS) bash scripts/build_wheel.sh

test-wheel: wheel
	bash scripts/test_wheel.sh

demo: build
	$(PY) examples/quickstart.py

clean:
	rm -rf build dist
