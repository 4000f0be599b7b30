#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and UndefinedBehaviorSanitizer) in
# build/fuzz and runs each for FUZZ_SECONDS (default 60) from a starting corpus of the test
# fixtures and ../shared/corpus. Each input may take 10 s and 2 GB; a crash, hang or out-of-memory
# is written to build/fuzz/artifacts/<target>/ and fails the run. Replay one with
#   build/fuzz/fuzz/<target> <artifact>
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
seconds=${FUZZ_SECONDS:-60}
jobs=${FUZZ_JOBS:-$(( $(nproc) > 1 ? $(nproc) / 2 : 1 ))}
build=build/fuzz

if ! command -v clang++ >/dev/null || ! dpkg-query -W -f='${Status}' libclang-rt-14-dev 2>/dev/null | grep -q "ok installed"; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends clang libclang-rt-14-dev
fi

CC=clang CXX=clang++ .venv/bin/cmake -S . -B "$build" -G Ninja -DKIVO_BUILD_FUZZ=ON \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
.venv/bin/cmake --build "$build" -j "$(nproc)"

# Starting corpora: small files of each kind (large ones make every run slow).
start=$build/start
rm -rf "$start"
.venv/bin/python scripts/fuzz_start_corpus.py "$start" "$root/tests/fixtures" "$root/../shared/corpus"

targets=(open_bytes_fuzz pdf_decode_fuzz docx_decode_fuzz xlsx_decode_fuzz html_decode_fuzz
  layout_fuzz xml_tokenizer_fuzz number_format_fuzz flate_fuzz)
run_target() {
  local target=$1
  local work=$build/corpus/$target artifacts=$build/artifacts/$target
  mkdir -p "$work" "$artifacts"
  ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -malloc_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$artifacts/" \
    "$work" "$start/$target" >"$build/$target.log" 2>&1 || true
  local found
  found=$(find "$artifacts" -type f | wc -l)
  printf '%-20s %s\n' "$target" "$(grep -E '^stat::number_of_executed_units' "$build/$target.log" | awk '{print $2}') runs, $found findings"
}
export -f run_target
export build seconds start
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_target {}'

findings=$(find "$build/artifacts" -type f | wc -l)
if [ "$findings" -gt 0 ]; then
  echo "fuzzing found $findings inputs:"
  find "$build/artifacts" -type f
  exit 1
fi
echo "fuzzing found nothing in ${seconds}s per target"
