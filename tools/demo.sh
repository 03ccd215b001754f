#!/usr/bin/env bash
# Sets up a demo installation (demo tables, a private MariaDB) and answers sample requests.
# The request cycle is not built yet: this script only builds the program so far.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/tools/packages.sh"
install_packages "${MORVENTO_BUILD_PACKAGES[@]}"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMORVENTO_TESTS=OFF -DMORVENTO_BENCH=OFF >/dev/null
cmake --build "$root/build"
echo "not yet: the demo installation and its sample requests come with the request cycle."
