#!/usr/bin/env bash
# Builds Orvane and runs its tests, from a fresh Debian 12 machine on.
#
#   tools/test.sh              Debug build in build/, the whole suite
#   tools/test.sh --sanitize   AddressSanitizer + UndefinedBehaviorSanitizer
#                              build in build-asan/, the whole suite; any
#                              sanitizer report fails
#   tools/test.sh --fuzz[=S]   the libFuzzer targets (clang) in build-fuzz/:
#                              their regression inputs, then S seconds
#                              (default 20) of fuzzing each from its seeds
#   tools/test.sh --all        all three, in that order (what CI runs)
#
# Missing packages are installed first (apt-get, as root or through sudo);
# --no-install skips that. Environment: ORVANE_JOBS (build jobs, default
# nproc), ORVANE_CTEST_JOBS (tests run at once, default nproc). A ccache on
# the PATH is used for the builds.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
JOBS=${ORVANE_JOBS:-$(nproc)}
CTEST_JOBS=${ORVANE_CTEST_JOBS:-$(nproc)}
FUZZ_SECONDS=20

say() { printf '\033[1m== %s\033[0m\n' "$*"; }
die() { echo "test.sh: $*" >&2; exit 1; }

plain=0 sanitize=0 fuzz=0 install=1
(($#)) || plain=1
for arg in "$@"; do
  case $arg in
    --plain) plain=1 ;;
    --sanitize) sanitize=1 ;;
    --fuzz) fuzz=1 ;;
    --fuzz=*) fuzz=1 FUZZ_SECONDS=${arg#--fuzz=} ;;
    --all) plain=1 sanitize=1 fuzz=1 ;;
    --no-install) install=0 ;;
    -h | --help) sed -n '2,17p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) die "unknown option $arg (see --help)" ;;
  esac
done
((plain || sanitize || fuzz)) || plain=1
[[ $FUZZ_SECONDS =~ ^[0-9]+$ ]] || die "--fuzz wants whole seconds"

# ---- Packages ------------------------------------------------------------------------
packages=(build-essential cmake libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev libqt6sql6-mysql libqt6sql6-sqlite libsqlite3-dev libmariadb-dev
  mariadb-server mariadb-client xvfb xauth)
if ((fuzz)); then packages+=(clang libclang-rt-14-dev); fi
if ((install)) && command -v dpkg-query >/dev/null; then
  missing=()
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if ((${#missing[@]})); then
    say "Installing ${missing[*]}"
    as_root=()
    if [[ $(id -u) -ne 0 ]]; then
      command -v sudo >/dev/null || die "need root or sudo to install: ${missing[*]}"
      as_root=(sudo)
    fi
    "${as_root[@]}" apt-get update
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
  fi
fi
export PATH="$PATH:/usr/sbin" # mariadbd and mariadb-install-db

launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi

configure_and_build() { # folder, cmake options..., then -- and build targets (optional)
  local dir=$1; shift
  local options=() targets=()
  while (($#)) && [[ $1 != -- ]]; do options+=("$1"); shift; done
  if (($#)); then shift; targets=("$@"); fi
  cmake -S "$ROOT" -B "$dir" -DCMAKE_BUILD_TYPE=Debug "${launcher[@]}" "${options[@]}"
  if ((${#targets[@]})); then
    cmake --build "$dir" -j"$JOBS" --target "${targets[@]}"
  else
    cmake --build "$dir" -j"$JOBS"
  fi
}

# ---- The suite -----------------------------------------------------------------------
if ((plain)); then
  say "Build (Debug) in build/"
  configure_and_build "$ROOT/build"
  say "Tests"
  ctest --test-dir "$ROOT/build" -j"$CTEST_JOBS" --output-on-failure
fi

# ---- The suite under the sanitizers ------------------------------------------------
if ((sanitize)); then
  dir=$ROOT/build-asan
  say "Build with AddressSanitizer and UndefinedBehaviorSanitizer in build-asan/"
  configure_and_build "$dir" -DORVANE_SANITIZE=ON
  # Reports go to files as well as ending the process, so a report from a
  # program a test starts (meetdb, meet-responder, probes) is seen even when
  # the test only reads that program's exit code.
  logs=$dir/sanitizer-reports
  rm -rf "$logs" && mkdir -p "$logs"
  sup=$ROOT/tools/sanitizers
  export ASAN_OPTIONS="log_path=$logs/asan:detect_leaks=1:check_initialization_order=1:detect_stack_use_after_return=0:suppressions=$sup/asan.supp"
  export LSAN_OPTIONS="suppressions=$sup/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS="log_path=$logs/ubsan:print_stacktrace=1:halt_on_error=1:suppressions=$sup/ubsan.supp"
  say "Tests under the sanitizers"
  status=0
  ctest --test-dir "$dir" -j"$CTEST_JOBS" --output-on-failure || status=$?
  unset ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS
  if compgen -G "$logs/*" >/dev/null; then
    say "Sanitizer reports"
    for f in "$logs"/*; do echo "--- $f"; cat "$f"; done
    die "the sanitizers reported errors (files in $logs)"
  fi
  ((status == 0)) || die "tests failed under the sanitizers"
fi

# ---- Fuzzing -----------------------------------------------------------------------------
if ((fuzz)); then
  dir=$ROOT/build-fuzz
  say "Build the fuzz targets (clang) in build-fuzz/"
  configure_and_build "$dir" -DCMAKE_CXX_COMPILER=clang++ -DORVANE_FUZZ=ON -- fuzz
  src=$ROOT/tools/fuzz
  # An input that runs longer than this counts as a hang.
  limits=(-timeout=25 -rss_limit_mb=4096)
  failed=()
  for source in "$src"/fuzz_*.cpp; do
    target=$(basename "$source" .cpp)
    bin=$dir/tools/fuzz/$target
    [[ -x $bin ]] || die "missing fuzz target $bin"
    if compgen -G "$src/regressions/$target/*" >/dev/null; then
      for input in "$src/regressions/$target"/*; do
        say "$target: regression input $(basename "$input")"
        "$bin" "${limits[@]}" "$input" || failed+=("$target on regressions/$target/$(basename "$input")")
      done
    fi
    say "$target: ${FUZZ_SECONDS} s from its seeds"
    # New inputs the fuzzer finds collect in build-fuzz/corpus/<target>, so
    # later runs start from them; crashes land in build-fuzz/artifacts/.
    mkdir -p "$dir/corpus/$target" "$dir/artifacts"
    "$bin" "${limits[@]}" -max_total_time="$FUZZ_SECONDS" -print_final_stats=1 \
      -artifact_prefix="$dir/artifacts/$target-" "$dir/corpus/$target" "$src/corpus/$target" \
      || failed+=("$target")
  done
  ((${#failed[@]} == 0)) || die "fuzzing failed: ${failed[*]}"
fi
say "All done"
