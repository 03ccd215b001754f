#!/usr/bin/env bash
# Sets up everything on a fresh Debian 12 machine (as root), builds the program, writes a demo
# installation into demo/run and answers a few sample requests against it, printing each
# request and its answer (answers are Windows-1252; they are shown converted for the terminal).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build-demo-run}
run=$root/demo/run

# shellcheck source=tools/packages.sh
source "$root/tools/packages.sh"
install_packages "${MORVENTO_BUILD_PACKAGES[@]}"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMORVENTO_TESTS=OFF \
  -DMORVENTO_BENCH=OFF >/dev/null
cmake --build "$build" --target morvento morvento-demo

rm -rf "$run"
"$build/tools/demo/morvento-demo" "$run"
# The character width table of the PDF writer is read from the working folder.
cp "$build/fonts.dat" "$run/"
mkdir -p "$run/intercambio"

ask() {
  local name=$1 text=$2
  printf '%s' "$text" > "$run/intercambio/pos_$name.json"
  echo "== request $name"
  echo "$text"
  (cd "$run" && "$build/morvento" "intercambio/pos_$name.json") || echo "(exit status $?)"
  echo "== answer"
  iconv -f WINDOWS-1252 -t UTF-8 "$run/intercambio/res_$name.json"
  echo
}

ask browse '{"action": "browse", "folder": "Ventas", "table": "Clientes", "orden": "CliCod", "fields": ["CCOD", "CRASO", "CIVA"], "filter": "CIVA = \"I\" .AND. CCOD <= \"0000020\""}'
ask medavalor '{"action": "medavalor", "folder": "Ventas", "table": "Clientes", "orden": "CliCod", "fields": ["CRASO", "CIVA"], "find": "0000003", "lon": null}'
ask unknown '{"action": "Browse"}'

echo "== log ($run/Morvento.Log)"
iconv -f WINDOWS-1252 -t UTF-8 "$run/Morvento.Log" || true
