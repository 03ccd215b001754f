/*
 * Reads the one-record CLAVE.CFG table of the working folder into a ClaveConfig, and derives the
 * user path from its MAINPATH. ReadClaveCfg closes any area already under the CLAVE alias, opens
 * the file shared, reads the first record and closes it again, while KeepSelection restores the
 * caller's selected area.
 */
#include "tables/clave_cfg.h"

#include "xbase/area/keep_selection.h"
#include "xbase/core/scope_exit.h"
#include "xbase/core/text.h"
#include "xbase/dbf/table_error.h"

namespace morvento::tables {

namespace {

std::string TextField(xbase::WorkArea& area, std::string_view name) {
  const xbase::Value v = area.FieldGet(name);
  // A value that is not character reads as an empty string.
  return v.is_character() ? v.text() : std::string();
}

}  // namespace

std::string ClavePath(RunContext& run) {
  auto found = platform::FindEntryIgnoringCase(run.fs(), run.working_folder(), kClaveFileName);
  return run.WorkingFile(found ? *found : kClaveFileName);
}

ClaveConfig ReadClaveCfg(RunContext& run) {
  const xbase::KeepSelection keep(run.areas());
  // An area already under the alias is closed first, so that Use can take the alias.
  if (run.areas().IsOpen(kClaveAlias)) run.areas().Close(kClaveAlias);
  xbase::WorkArea* area = run.areas().Use(ClavePath(run), kClaveAlias, xbase::ShareMode::kShared);
  if (area == nullptr) {
    throw xbase::TableError("Open refused", kClaveFileName, xbase::kTableOpenError);
  }
  // Closed before the selection comes back (guards end in reverse order).
  const xbase::ScopeExit close([&run] { run.areas().Close(kClaveAlias); });
  ClaveConfig config;
  area->GoTop();
  config.mainpath = TextField(*area, "MAINPATH");
  config.sucursal = TextField(*area, "SUCURSAL");
  config.ptovta = TextField(*area, "PTOVTA");
  // NETUSE is optional: older installations have no such field.
  if (area->FieldPos("NETUSE")) config.netuse = xbase::AllTrim(TextField(*area, "NETUSE"));
  return config;
}

std::string UserPathFrom(const std::string& mainpath) {
  std::string path = xbase::Upper(xbase::AllTrim(mainpath));
  while (path.size() > 1 && path.back() == '\\') path.pop_back();
  return path;
}

}  // namespace morvento::tables
