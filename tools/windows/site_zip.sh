#!/usr/bin/env bash
# Builds the zip for a Windows site (Debian 12, as root): morvento.exe, the tools for people,
# fonts.dat and INSTALL.txt, cross-built with mingw-w64 in Release.
#
#   tools/windows/site_zip.sh        # -> build-windows-site/morvento-windows.zip
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
build=${WINDOWS_SITE_BUILD_DIR:-$root/build-windows-site}

# shellcheck source=tools/packages.sh
source "$root/tools/packages.sh"
install_packages "${MORVENTO_BUILD_PACKAGES[@]}" "${MORVENTO_WINDOWS_PACKAGES[@]}"
bash "$root/tools/windows/build-libraries.sh" "$root/build-windows-libs"

launcher=()
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$(dirname "$root")} CCACHE_NOHASHDIR=1
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$root" -B "$build" -G Ninja "${launcher[@]}" \
  -DCMAKE_TOOLCHAIN_FILE="$root/tools/windows/mingw-w64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DMORVENTO_TESTS=OFF -DMORVENTO_BENCH=OFF >/dev/null
export WINEPREFIX=$build/wine-prefix WINEDEBUG=-all
cmake --build "$build" -j "$(nproc)" --target site_zip
echo "$build/morvento-windows.zip"
