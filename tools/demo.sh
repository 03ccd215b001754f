#!/usr/bin/env bash
# Sets up everything on a fresh Debian 12 machine (as root), builds the program, writes a demo
# installation into demo/run and answers a few sample requests against it, printing each
# request and its answer (answers are Windows-1252; they are shown converted for the terminal).
# Every run connects to MySQL: a private MariaDB server is started for the demo (data in
# demo/run/mysql, a free loopback port), loaded with the demo's
# SQL tables (tools/demo/demo_mysql.sql) and stopped when the script ends.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build-demo-run}
run=$root/demo/run

# shellcheck source=tools/packages.sh
source "$root/tools/packages.sh"
install_packages "${MORVENTO_BUILD_PACKAGES[@]}" mariadb-server mariadb-client qpdf python3

# A compiler cache, when the machine has one, saves rebuilding what the tests' build compiled.
launcher=()
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$(dirname "$root")} CCACHE_NOHASHDIR=1
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$root" -B "$build" -G Ninja "${launcher[@]}" -DCMAKE_BUILD_TYPE=Release \
  -DMORVENTO_TESTS=OFF -DMORVENTO_BENCH=OFF >/dev/null
cmake --build "$build" --target morvento morvento-demo

rm -rf "$run"
"$build/tools/demo/morvento-demo" "$run"
# The character width table of the PDF writer is read from the working folder.
cp "$build/fonts.dat" "$run/"
mkdir -p "$run/intercambio"

# The SQL side: the server, the database, the service account the program connects as, the
# connection entry in "Borvel.Ini" and the ODBC data source it names (in the demo's own
# odbc.ini, so nothing of the machine's is touched).
# shellcheck source=tools/mariadb.sh
source "$root/tools/mariadb.sh"
# mariadb_start picks the first free port from 33061 on unless MORVENTO_MYSQL_PORT names one.
trap mariadb_stop EXIT
mariadb_start "$run/mysql"
database=kmx_sql_demo
service_password=demo-Morvento-1
admin=(mariadb --socket="$MORVENTO_MYSQL_SOCKET" -uroot -p"$MORVENTO_MYSQL_PASSWORD")
"${admin[@]}" -e "DROP DATABASE IF EXISTS $database; CREATE DATABASE $database"
"${admin[@]}" "$database" < "$root/tools/demo/demo_mysql.sql"
"${admin[@]}" "$database" < "$root/tools/demo/demo_invoices.sql"
"${admin[@]}" "$database" < "$root/tools/demo/demo_queries.sql"
"${admin[@]}" "$database" < "$root/tools/demo/demo_orders.sql"
"${admin[@]}" "$database" < "$root/tools/demo/demo_statement.sql"
for host in localhost %; do
  "${admin[@]}" -e "GRANT CREATE, ALTER, UPDATE, DELETE, DROP, EXECUTE, INSERT, INDEX, LOCK TABLES,
    SELECT, SHOW DATABASES, CREATE TEMPORARY TABLES ON *.* TO 'kmx_root'@'$host'
    IDENTIFIED BY '$service_password'"
done
export ODBCINI=$run/odbc.ini
printf '[Demo]\nDriver=MariaDB Unicode\nSERVER=127.0.0.1\nPort=%s\nCharset=latin1\n' \
  "$MORVENTO_MYSQL_PORT" > "$ODBCINI"
printf '[Instalacion]\r\nTipo_PC=1\r\nClaveServicio=%s\r\n[SQL_%s]\r\nDemo=127.0.0.1, , , %s, 1, %s\r\n' \
  "$service_password" "$(id -un)" "$database" "$MORVENTO_MYSQL_PORT" >> "$run/Borvel.Ini"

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
# The dashboard queries of the function action (the history ends on 2026-03-31).
ask saldos '{"action": "function", "name": "SaldoEmpleados", "user": "01", "numemp": "001", "suc": "00", "pv": "0001"}'
ask ranking '{"action": "function", "name": "RankinDeVentas", "desde": "2026-03-01", "hasta": "2026-03-31", "user": "01", "numemp": "001", "suc": "00", "pv": "5120"}'
ask ventas '{"action": "function", "name": "PagosxVenta", "desde": "2026-03-01", "hasta": "2026-03-31", "user": "01", "numemp": "001", "suc": "00", "pv": "5120"}'
ask cobranzas '{"action": "function", "name": "CobranzasxVenta", "desde": "2026-03-01", "hasta": "2026-03-31", "user": "01", "numemp": "001", "suc": "00", "pv": "5120"}'
# A web order, a quotation request, a remote enablement and the password check.
ask order '{"action": "function", "name": "savePedido", "carrito": "web-1001", "suc": null, "pv": null, "user": "01", "cliente": "0000003", "subtotal": 0, "items": [{"codigo": "0100001", "cantidad": 2, "precio": 1210}, {"codigo": "0200061", "cantidad": 3.06, "precio": 1848.34}]}'
ask quotation '{"action": "function", "name": "saveSoliPres", "carrito": "web-1002", "suc": null, "pv": null, "user": "02", "cliente": "0000401", "subtotal": 0, "items": [{"codigo": "0100001", "cantidad": 5, "precio": 0}]}'
ask enablement '{"action": "function", "name": "HabilOnLine", "result": "Aprobar", "id": "26", "suc": null, "pv": null, "user": "01"}'
ask password '{"action": "passHpv", "value": "demo24"}'
# The account statement of a customer in dollars, and the collections of branch 01.
ask statement '{"action": "function", "name": "extractoCliente", "codigo": "0000851", "desde": "2026-01-01", "hasta": "2026-03-31", "suc": "00", "pv": "5120", "numemp": "001"}'
ask collections '{"action": "function", "name": "cobranzasEfectuadas", "desde": "2026-03-01", "hasta": "2026-03-10", "suc": "01", "pv": "0003"}'

# The PDFs of a three-page invoice with its QR code and of a two-page receipt with a value of
# every kind: the answer's Base64 is decoded beside the demo and checked by qpdf (the answer
# itself is long, so only its start is shown).
pdf_request() {
  local name=$1 code=$2
  printf '{"action": "function", "name": "generaPDF", "codigo": "%s"}' "$(printf '%s' "$code" | base64)" \
    > "$run/intercambio/pos_$name.json"
  echo "== request $name (generaPDF of voucher $code)"
  (cd "$run" && "$build/morvento" "intercambio/pos_$name.json") || echo "(exit status $?)"
  echo "== answer (first 160 bytes)"
  head -c 160 "$run/intercambio/res_$name.json"; echo " ..."
  python3 -c 'import base64,json,sys; a=json.loads(open(sys.argv[1],encoding="cp1252").read()); open(sys.argv[2],"wb").write(base64.b64decode(a["hashPdf"])); print("document:", a["Documento"])' \
    "$run/intercambio/res_$name.json" "$run/$name.pdf"
  qpdf --check "$run/$name.pdf" | tail -1
  echo "written: $run/$name.pdf ($(qpdf --show-npages "$run/$name.pdf") pages)"
}
pdf_request factura 00FE0001
pdf_request recibo 00RDEMO1

echo "== log ($run/Morvento.Log)"
iconv -f WINDOWS-1252 -t UTF-8 "$run/Morvento.Log" || true
