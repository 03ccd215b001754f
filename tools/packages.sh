# Debian packages the project needs, and an idempotent installer: apt-get runs only when a
# package is missing, so a second run costs nothing.

MORVENTO_BUILD_PACKAGES=(
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev
  zlib1g-dev libjpeg-dev unixodbc unixodbc-dev odbc-mariadb libqrencode-dev
  fonts-urw-base35
)

MORVENTO_TEST_PACKAGES=(
  libgtest-dev libgmock-dev libbenchmark-dev
  mariadb-server mariadb-client
  qpdf poppler-utils zbar-tools python3 python3-dbfread libdbd-xbase-perl libhpdf-dev
)

# The Windows build and its tests under Wine (tools/windows/). googletest: GoogleTest's sources,
# built for Windows; dpkg-dev: apt-get source for the libraries built from Debian's sources.
MORVENTO_WINDOWS_PACKAGES=(
  g++-mingw-w64-x86-64-posix libz-mingw-w64-dev wine64 googletest dpkg-dev
)

install_packages() {
  local missing=()
  local pkg
  for pkg in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$pkg")
    fi
  done
  if [ ${#missing[@]} -eq 0 ]; then
    return 0
  fi
  echo "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}
