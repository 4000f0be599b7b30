#!/usr/bin/env bash
# The whole C++ and Python suite under AddressSanitizer and UndefinedBehaviorSanitizer, in
# build/sanitize (its own build tree; the extension is installed beside it, not into .venv).
# The Python interpreter is not instrumented, so the sanitizer runtime is preloaded and leak
# checking is off for the Python run (the interpreter keeps memory to the end by design).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}
build=build/sanitize
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1

CMAKE_BUILD_PARALLEL_LEVEL=$jobs .venv/bin/python -m pip install -q --no-build-isolation --no-deps \
  --target "$build/site" --upgrade -C build-dir="$build/py" -C cmake.define.KIVO_SANITIZE=ON \
  -C cmake.define.KIVO_BUILD_TESTS=ON -C cmake.build-type=RelWithDebInfo .
# Instrumented code runs several times slower: the hostile-page budget tests need more than the
# usual per-test limit (the tests' own limit follows KIVO_SANITIZE too).
status=0
.venv/bin/ctest --test-dir "$build/py" --output-on-failure -j "$jobs" --timeout 900 || status=1

ASAN_OPTIONS=detect_leaks=0:allocator_may_return_null=1 KIVO_SANITIZED=1 \
  LD_PRELOAD="$(gcc -print-file-name=libasan.so):$(gcc -print-file-name=libubsan.so)" \
  PYTHONPATH="$PWD/$build/site" .venv/bin/python -m pytest -q -p no:cacheprovider tests/python \
  || status=1
exit $status
