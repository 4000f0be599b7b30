#!/usr/bin/env bash
# Installs the repaired wheel from dist/ into a fresh virtual environment outside the tree and runs
# the Python tests against it from outside the tree, so nothing of the build is on the path.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
wheel=$(ls "$root"/dist/*manylinux*.whl)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
python3 -m venv "$tmp/venv"
"$tmp/venv/bin/python" -m pip install -q --upgrade pip
"$tmp/venv/bin/python" -m pip install -q -r "$root/scripts/requirements-test.txt"
"$tmp/venv/bin/python" -m pip install -q "$wheel"
cd "$tmp"
"$tmp/venv/bin/python" -c "import sys, zirivar; assert zirivar.__file__.startswith(sys.prefix), zirivar.__file__; print('testing', zirivar.__file__)"
"$tmp/venv/bin/python" -m pytest -q -p no:cacheprovider --rootdir "$root" "$root/tests/python"
