#!/usr/bin/env bash
# The long fuzz campaign, outside CI: builds the fuzz targets with clang, libFuzzer and the
# address and undefined-behaviour sanitizers, runs each target for N inputs with its corpus in
# fuzz/corpus/<target> (new inputs land there), then minimises each corpus (a merge into a
# fresh folder that replaces the old one) and prints per target: executions, time, exec/s,
# corpus size before and after, findings.
#
#   tools/fuzz_campaign.sh                     # every target, 10,000,000 inputs each
#   tools/fuzz_campaign.sh -n 1000000 request_fuzz json_reader_fuzz
#   tools/fuzz_campaign.sh -t 3600 dbf_table_fuzz   # stop a target after an hour at most
#   tools/fuzz_campaign.sh -b build-fuzz -o /tmp/campaign ...
#   tools/fuzz_campaign.sh -f request_fuzz     # the quick build: -O2, no address sanitizer
#
# The quick build (-f, in build-fuzz-quick/) keeps the undefined-behaviour sanitizer and the
# targets' own checks but drops the address sanitizer, which costs a whole-request target
# three to four times its speed: for the targets too slow to reach their count otherwise. Inputs
# it finds go into the same corpus, which the address-sanitizer build replays under ctest.
#
# Minimising keeps every input with a name of its own (the hand-made seeds and the inputs of
# fixed findings) and adds only the inputs the fuzzer found, named by their SHA-1, that reach
# code the named ones do not.
#
# A SIGTERM to a target's fuzzer stops it cleanly: its figures are counted, its corpus is
# minimised, and the next target starts.
#
# A finding (crash, leak, timeout, out of memory) stops its target; the input is left in
# <out>/<target>/ and the summary counts it. Once the fault is fixed, keep the input in the
# corpus as fuzz/corpus/<target>/regression_<what it shows>, so that it stays a regression case
# of ctest and of every later campaign.
set -euo pipefail
# The whole script is one block, read before any of it runs: a campaign takes hours, and bash
# would otherwise go on reading this file where it left off if it were edited meanwhile.
{

root=$(cd "$(dirname "$0")/.." && pwd)
runs=10000000
max_time=0
build=
out=
skip_build=0
quick=0
usage() {
  sed -n '2,/^set -euo/p' "$0" | sed '$d' | sed 's/^# \{0,1\}//'
  exit 2
}
while getopts "n:t:b:o:sfh" option; do
  case $option in
    n) runs=$OPTARG ;;
    t) max_time=$OPTARG ;;
    b) build=$OPTARG ;;
    o) out=$OPTARG ;;
    s) skip_build=1 ;;  # the targets are built already
    f) quick=1 ;;
    *) usage ;;
  esac
done
shift $((OPTIND - 1))
if [ -z "$build" ]; then
  build=${MORVENTO_FUZZ_BUILD:-$root/build-fuzz}
  [ "$quick" = 1 ] && build=$root/build-fuzz-quick
fi
out=${out:-${MORVENTO_FUZZ_OUT:-$build/campaign}}

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for source in "$root"/fuzz/*_fuzz.cc; do targets+=("$(basename "$source" .cc)"); done
fi

if [ "$skip_build" = 0 ]; then
  export CC=clang CXX=clang++
  launcher=()
  if command -v ccache >/dev/null; then
    export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$(dirname "$root")} CCACHE_NOHASHDIR=1
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  fi
  if [ "$quick" = 1 ]; then
    # Coverage for libFuzzer on every library, as MORVENTO_SANITIZE gives it, without ASan.
    flavour=(-DCMAKE_BUILD_TYPE=Release
             -DCMAKE_CXX_FLAGS="-g -fsanitize=fuzzer-no-link,undefined -fno-sanitize-recover=undefined"
             -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=undefined)
  else
    flavour=(-DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DMORVENTO_SANITIZE=ON)
  fi
  cmake -S "$root" -B "$build" -G Ninja "${launcher[@]}" "${flavour[@]}" \
    -DMORVENTO_FUZZ=ON -DMORVENTO_BENCH=OFF >/dev/null
  cmake --build "$build" --target "${targets[@]}" -j "$(nproc)"
fi

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

# "<files> files, <KiB> KiB" of a corpus folder, counting the bytes of the inputs.
corpus_size() {
  find "$1" -type f -printf '%s\n' | awk '{ n++; b += $1 } END { printf "%d files, %d KiB", n, (b + 1023) / 1024 }'
}

mkdir -p "$out"
summary=$out/summary.txt
printf '%-20s %12s %9s %9s  %-24s %-24s %s\n' target executions seconds exec/s \
  "corpus before" "corpus after" findings | tee "$summary"

for target in "${targets[@]}"; do
  binary=$build/fuzz/$target
  corpus=$root/fuzz/corpus/$target
  findings=$out/$target
  log=$out/$target.log
  mkdir -p "$corpus" "$findings"
  before=$(corpus_size "$corpus")

  options=(-runs="$runs" -max_len=4096 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
           -artifact_prefix="$findings/")
  [ "$max_time" != 0 ] && options+=(-max_total_time="$max_time")
  start=$(date +%s)
  status=0
  "$binary" "${options[@]}" "$corpus" >"$log" 2>&1 || status=$?
  seconds=$(($(date +%s) - start))
  executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  # A run that ends on a finding prints no final statistics; its last status line counts.
  if [ -z "$executions" ]; then
    executions=$(sed -n 's/^#\([0-9]*\).*/\1/p' "$log" | tail -1)
  fi
  executions=${executions:-0}

  # Minimise: the named inputs go into a fresh folder first; the merge then adds the found
  # inputs that reach more code, and the fresh folder replaces the old corpus.
  fresh=$(mktemp -d "$out/$target.merge.XXXXXX")
  find "$corpus" -maxdepth 1 -type f -regextype posix-extended ! -regex '.*/[0-9a-f]{40}' \
    -exec cp {} "$fresh"/ \;
  if "$binary" -merge=1 -max_len=4096 -timeout=10 -rss_limit_mb=2048 "$fresh" "$corpus" \
      >"$out/$target.merge.log" 2>&1; then
    find "$corpus" -maxdepth 1 -type f -delete
    find "$fresh" -maxdepth 1 -type f -exec mv {} "$corpus"/ \;
  else
    echo "$target: minimising failed, the corpus stays as it is (see $out/$target.merge.log)" >&2
  fi
  rm -rf "$fresh"
  after=$(corpus_size "$corpus")

  found=$(find "$findings" -type f | wc -l)
  # 72 is libFuzzer's status when a SIGTERM stopped it: a run cut short at a deadline.
  if [ "$status" = 72 ] && [ "$found" = 0 ]; then
    found="0 (stopped)"
  elif [ "$status" != 0 ] && [ "$found" = 0 ]; then
    found="exit $status"
  fi
  rate=$((executions / (seconds > 0 ? seconds : 1)))
  printf '%-20s %12s %9s %9s  %-24s %-24s %s\n' "$target" "$executions" "$seconds" "$rate" \
    "$before" "$after" "$found" | tee -a "$summary"
done
exit
}
