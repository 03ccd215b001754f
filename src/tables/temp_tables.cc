#include "tables/temp_tables.h"

#include "tables/clave_cfg.h"
#include "tables/delay.h"
#include "tables/fixed_texts.h"
#include "tables/table_opener.h"
#include "tables/temp_names.h"
#include "xbase/area/keep_selection.h"
#include "xbase/core/text.h"

namespace morvento::tables {

namespace {

// Open attempts of a new temporary table, and after how many failures one pause is made.
constexpr int kOpenAttempts = 200;
constexpr int kAttemptsBeforePause = 10;
constexpr double kOpenPauseSeconds = 0.1;

std::string TempFile(std::string_view name, std::string_view extension) {
  return std::string(kTempFolder) + "\\" + std::string(name) + std::string(extension);
}

// The folder GTemp of the working folder, created when missing (another run may create it at
// the same moment).
void EnsureTempFolder(RunContext& run) {
  if (platform::FindEntryIgnoringCase(run.fs(), run.working_folder(), kTempFolder)) return;
  try {
    run.fs().CreateDirectory(run.WorkingFile(kTempFolder));
  } catch (const std::exception&) {
    if (!platform::FindEntryIgnoringCase(run.fs(), run.working_folder(), kTempFolder)) throw;
  }
}

// Takes a name by creating its table file, failing when it exists: whatever happens to the
// CLAVE.CFG lock, two runs can never create the same temporary table.
bool ClaimName(RunContext& run, const std::string& name) {
  try {
    run.fs().Open(run.Resolve(TempFile(name, ".TMP")), platform::OpenMode::kCreateNew);
    return true;
  } catch (const std::exception&) {
    if (!run.fs().Exists(run.Resolve(TempFile(name, ".TMP")))) throw;  // not a taken name
    return false;
  }
}

// The next free name, advanced in CNAMETEM under the record's lock.
std::string TakeName(RunContext& run) {
  xbase::WorkAreas& areas = run.areas();
  const xbase::KeepSelection keep(areas);
  const bool opened_here = !areas.IsOpen(kClaveAlias);
  if (opened_here) {
    try {
      areas.Select(0);
      areas.Use(ClavePath(run), kClaveAlias, xbase::ShareMode::kShared);
    } catch (const std::exception&) {
      // Without CLAVE.CFG only the existence test in GTemp keeps names apart.
    }
  }
  xbase::WorkArea* clave = areas.Find(kClaveAlias);
  std::string name(8, ' ');
  if (clave != nullptr) {
    areas.Select(kClaveAlias);
    BlockRec(run);
    try {
      const xbase::Value stored = clave->FieldGet("CNAMETEM");
      if (stored.is_character()) name = stored.text();
    } catch (const std::exception&) {
    }
  }
  if (xbase::AllTrim(name).empty() || name == kLastTempName) name = kFirstTempName;
  do {
    name = IncNameTem(name);
  } while (!ClaimName(run, name));
  if (clave != nullptr) {
    try {
      clave->FieldPut("CNAMETEM", xbase::Value(name));
    } catch (const std::exception&) {
      // A name that cannot be stored is still unique through the existence test.
    }
    areas.CommitAll();
    clave->Unlock();
    if (opened_here) areas.Close(kClaveAlias);
  }
  return name;
}

}  // namespace

std::optional<std::string> OpenTmp(RunContext& run, std::string_view alias,
                                   std::vector<xbase::FieldDefinition> structure, bool shared) {
  std::optional<std::string> table_path;
  try {
    if (structure.empty()) structure = run.areas().Current().table().Structure();
    EnsureTempFolder(run);
    const std::string name = TakeName(run);
    table_path = TempFile(name, ".TMP");
    const std::string local = run.Resolve(*table_path);
    xbase::DbfTable::Create(xbase::TableContext{run.fs(), run.clock()}, local, structure);
    const auto mode = shared ? xbase::ShareMode::kShared : xbase::ShareMode::kExclusive;
    run.areas().Select(0);
    for (int attempt = 1; attempt <= kOpenAttempts; ++attempt) {
      if (run.areas().Use(local, alias, mode) != nullptr) break;
      if (attempt == kAttemptsBeforePause) Delay(run.clock(), kOpenPauseSeconds);
    }
    run.temp_tables().emplace_back(*table_path, TempFile(name, ".CDX"));
  } catch (const std::exception&) {
    run.Log(std::string(kLogTempOpen) + std::string(alias));
  }
  return table_path;
}

}  // namespace morvento::tables
