#!/usr/bin/env bash
# Builds the libraries the Windows programs link that Debian does not ship for mingw-w64, from
# Debian's own source packages (apt-get source), into one prefix the toolchain file searches:
#
#   tools/windows/build-libraries.sh [prefix]      # default: build-windows-libs
#
# libjpeg comes from the libjpeg-turbo source package (the library behind libjpeg-dev),
# libqrencode from its source package. zlib needs no build: libz-mingw-w64-dev. A library
# already in the prefix is not built again.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
prefix=${1:-$root/build-windows-libs}
work=$prefix/src
mkdir -p "$prefix" "$work"

# apt-get source needs deb-src entries; take them from the Debian mirror already configured.
ensure_source_entries() {
  if apt-get source --print-uris libjpeg-turbo >/dev/null 2>&1; then return 0; fi
  local list=/etc/apt/sources.list.d/debian.sources
  [ -f "$list" ] || { echo "no $list to take the mirror from" >&2; return 1; }
  sed 's/^Types: deb$/Types: deb-src/' "$list" >/etc/apt/sources.list.d/morvento-deb-src.sources
  apt-get update -qq
}

# Prints the unpacked folder. When the mirror lacks the Debian part of a source package (seen
# for qrencode: its .debian.tar.xz answers 404), the package's own upstream tarball from the
# same archive is unpacked instead, without Debian's patches, and a note says so.
fetch_source() {  # package
  local package=$1 folder orig
  (cd "$work" && apt-get source -qq "$package" >/dev/null 2>&1) || true
  folder=$(find "$work" -maxdepth 1 -type d -name "$package-*" | sort | tail -1)
  if [ -z "$folder" ]; then
    orig=$(find "$work" -maxdepth 1 -name "${package}_*.orig.tar.*" | sort | tail -1)
    [ -n "$orig" ] || { echo "no source of $package from the Debian mirror" >&2; return 1; }
    echo "note: $package built from Debian's upstream tarball $(basename "$orig") alone" >&2
    tar -xf "$orig" -C "$work"
    folder=$(find "$work" -maxdepth 1 -type d -name "$package-*" | sort | tail -1)
  fi
  echo "$folder"
}

cmake_build() {  # source folder, extra cmake arguments...
  local source=$1
  shift
  cmake -S "$source" -B "$source/build-windows" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$root/tools/windows/mingw-w64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" "$@" >/dev/null
  cmake --build "$source/build-windows" -j "$(nproc)" >/dev/null
  cmake --install "$source/build-windows" >/dev/null
}

ensure_source_entries
if [ ! -f "$prefix/lib/libjpeg.a" ]; then
  echo "building libjpeg for Windows"
  source=$(fetch_source libjpeg-turbo)
  cmake_build "$source" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON \
    -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF -DWITH_JPEG8=OFF -DCMAKE_CROSSCOMPILING_EMULATOR=
fi
if [ ! -f "$prefix/lib/libqrencode.a" ]; then
  echo "building libqrencode for Windows"
  source=$(fetch_source qrencode)
  cmake_build "$source" -DBUILD_SHARED_LIBS=OFF -DWITH_TOOLS=OFF \
    -DWITH_TESTS=OFF -DCMAKE_CROSSCOMPILING_EMULATOR=
fi
