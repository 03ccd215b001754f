#!/usr/bin/env bash
# Installs what the build and the tests need (Debian 12, as root), starts a private MariaDB
# server for the SQL tests, builds the sanitizer build with clang (fuzz targets linked with
# libFuzzer) and runs every test with ctest; then cross-builds for Windows and runs the Windows
# test programs under Wine (tools/windows/test.sh). Exits non-zero on any failure.
#
#   tools/test.sh            # everything
#   BUILD_DIR=build-x tools/test.sh
#   MORVENTO_WINDOWS=0 tools/test.sh   # without the Windows part
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build-test}

# shellcheck source=tools/packages.sh
source "$root/tools/packages.sh"
install_packages "${MORVENTO_BUILD_PACKAGES[@]}" "${MORVENTO_TEST_PACKAGES[@]}"

# shellcheck source=tools/mariadb.sh
source "$root/tools/mariadb.sh"
trap mariadb_stop EXIT
mariadb_start "$build/mariadb"

export CC=clang CXX=clang++
# A compiler cache, when the machine has one, lets several checkouts share object files.
launcher=()
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$(dirname "$root")} CCACHE_NOHASHDIR=1
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$root" -B "$build" -G Ninja "${launcher[@]}" \
  -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
  -DMORVENTO_SANITIZE=ON \
  -DMORVENTO_FUZZ=ON \
  -DMORVENTO_BENCH=ON >/dev/null
cmake --build "$build" -j "$(nproc)"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
cd "$build"
# Every reliability test (crash loops, stop points, write and run faults, malformed requests)
# appends its line of figures to this file; the lines are shown after the results.
export MORVENTO_FIGURES="$build/reliability-figures.txt"
rm -f "$MORVENTO_FIGURES"
status=0
ctest --output-on-failure -j "$(nproc)" --timeout 600 || status=$?
if [ -f "$MORVENTO_FIGURES" ]; then
  echo "Reliability figures:"
  sort "$MORVENTO_FIGURES"
fi
unset MORVENTO_FIGURES
[ "$status" = 0 ] || exit "$status"

if [ "${MORVENTO_WINDOWS:-1}" != 0 ]; then
  bash "$root/tools/windows/test.sh"
fi
