#!/usr/bin/env bash
# The Windows part of the tests: cross-builds the program and the test programs with
# mingw-w64 and runs them under Wine, each with a bounded time. Exits non-zero on any failure.
#
#   tools/windows/test.sh                  # build-windows beside the sources
#   WINDOWS_BUILD_DIR=... tools/windows/test.sh
#
# SQL under Wine: Wine's odbc32 hands calls to the host's unixODBC, which finds its data
# sources through $ODBCINI of the host side of the process. The tests set ODBCINI per test
# installation inside the running test program; that change reaches the Windows environment
# (and the programs started from it) but not the host side of the test program itself, so its
# own connection to the test server fails. The tests that need the server therefore skip here
# ("no test server") and run in the Linux part; the no-connection path runs here.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
build=${WINDOWS_BUILD_DIR:-$root/build-windows}
started=$(date +%s)

# shellcheck source=tools/packages.sh
source "$root/tools/packages.sh"
install_packages "${MORVENTO_WINDOWS_PACKAGES[@]}"
bash "$root/tools/windows/build-libraries.sh" "$root/build-windows-libs"

launcher=()
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$(dirname "$root")} CCACHE_NOHASHDIR=1
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$root" -B "$build" -G Ninja "${launcher[@]}" \
  -DCMAKE_TOOLCHAIN_FILE="$root/tools/windows/mingw-w64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O1" -DMORVENTO_BENCH=OFF >/dev/null
# Wine also runs during the build (the generator of fonts.dat).
export WINEPREFIX=$build/wine-prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
programs=(platform_tests xbase_tests documents_tests request_tests)
cmake --build "$build" -j "$(nproc)" --target morvento lock_probe "${programs[@]}"

wine64=$(command -v wine64 || echo /usr/lib/wine/wine64)
"$wine64" wineboot --init >/dev/null 2>&1 || true
unset MORVENTO_MYSQL_PORT  # see above: no SQL under Wine
echo "Under Wine the tests that need the SQL test server skip: the host's unixODBC behind" \
  "Wine's odbc32 does not see the data sources a test program sets up while it runs."
# The tests' folders by a path without drive letter: Wine finds it on drive Z: (the host's
# root), and the host's checking programs (qpdf, pdftotext, python3) that the tests start see
# the same path.
export TMPDIR=$build/wine-tmp
rm -rf "$TMPDIR" && mkdir -p "$TMPDIR"

failed=0
for program in "${programs[@]}"; do
  echo "== $program (Wine)"
  if ! (cd "$build" && timeout 600 "$wine64" "tests/$program.exe" --gtest_brief=1); then
    echo "FAILED under Wine: $program"
    failed=1
  fi
done
"$(dirname "$wine64")/wineserver" -k >/dev/null 2>&1 || true
echo "Windows part: $(( $(date +%s) - started )) seconds"
exit $failed
