#!/usr/bin/env bash
# The fuzz targets of tests/fuzz, built with clang and libFuzzer in a tree of their own.
#
#   tools/fuzz.sh build                  configure and build build-fuzz (skips: exit 77 without clang)
#   tools/fuzz.sh replay TARGET          run TARGET once over its committed corpus
#   tools/fuzz.sh run TARGET [SECONDS]   fuzz TARGET for SECONDS (60), new inputs kept out of git
#   tools/fuzz.sh check TARGET           replay, or run when TINTWISE_LONG_TESTS=1 (for ctest; skipped
#                                        unless TINTWISE_FUZZ_REPLAY=1 or TINTWISE_LONG_TESTS=1)
#   tools/fuzz.sh suite-build            build, for ctest, under the same condition
#
# Targets: level_file, remote_config, asset_package. Findings go to $TINTWISE_FUZZ_BUILD/findings.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${TINTWISE_FUZZ_BUILD:-build-fuzz}
jobs=${JOBS:-2}
skip=77

have_libfuzzer() {
  command -v clang++ >/dev/null 2>&1 || return 1
  local probe
  probe=$(mktemp -d)
  echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' \
    >"$probe/probe.cpp"
  clang++ -fsanitize=fuzzer "$probe/probe.cpp" -o "$probe/probe" >/dev/null 2>&1
  local ok=$?
  rm -rf "$probe"
  return $ok
}

binary() { echo "$build/tests/fuzz/fuzz_$1"; }

need_binary() {
  if [[ ! -x $(binary "$1") ]]; then
    have_libfuzzer || { echo "fuzz: clang with libFuzzer is not installed; skipped"; exit $skip; }
    echo "fuzz: $(binary "$1") is not built (tools/fuzz.sh build)"
    exit 1
  fi
}

# Leaks at exit are the sanitizer build's business, not the fuzzer's.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

# Under ctest the clang tree is built and used only when asked for: it is a whole extra build,
# which would double the suite's time on a small machine.
in_suite_skipped() {
  if [[ ${TINTWISE_LONG_TESTS:-0} != 1 && ${TINTWISE_FUZZ_REPLAY:-0} != 1 ]]; then
    echo "fuzz: set TINTWISE_FUZZ_REPLAY=1 (replay the corpus) or TINTWISE_LONG_TESTS=1 (fuzz); skipped"
    exit $skip
  fi
}

case "${1:-}" in
  suite-build)
    in_suite_skipped
    exec "$0" build
    ;;
  build)
    have_libfuzzer || { echo "fuzz: clang with libFuzzer is not installed; skipped"; exit $skip; }
    generator=()
    command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)
    cmake -S . -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DTINTWISE_FUZZ=ON -DTINTWISE_BUILD_CONTENT=OFF >/dev/null
    cmake --build "$build" -j "$jobs" --target fuzz_level_file fuzz_remote_config fuzz_asset_package
    ;;
  replay)
    need_binary "$2"
    "$(binary "$2")" -runs=0 "tests/fuzz/corpus/$2"
    ;;
  run)
    need_binary "$2"
    seconds=${3:-60}
    work="$build/corpus/$2" findings="$build/findings/$2"
    mkdir -p "$work" "$findings"
    "$(binary "$2")" -max_total_time="$seconds" -print_final_stats=1 -max_len=65536 \
      -rss_limit_mb=2048 -artifact_prefix="$findings/" "$work" "tests/fuzz/corpus/$2"
    ;;
  check)
    in_suite_skipped
    if [[ ${TINTWISE_LONG_TESTS:-0} == 1 ]]; then
      "$0" run "$2" "${TINTWISE_FUZZ_SECONDS:-60}"
    else
      "$0" replay "$2"
    fi
    ;;
  *)
    sed -n '2,11p' "$0"
    exit 2
    ;;
esac
