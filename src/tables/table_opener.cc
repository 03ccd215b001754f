#include "tables/table_opener.h"

#include <cstdint>
#include <functional>

#include "platform/platform_error.h"
#include "platform/whole_file.h"
#include "tables/delay.h"
#include "tables/fixed_texts.h"
#include "tables/operator_question.h"
#include "xbase/core/runtime_error.h"
#include "xbase/core/text.h"

namespace morvento::tables {

namespace {

// Extensions that name the file itself; any other table gets ".DBF" added.
bool EndsWithAnyIgnoringCase(std::string_view text, std::initializer_list<std::string_view> ends) {
  const std::string upper = xbase::Upper(text);
  for (std::string_view end : ends) {
    if (upper.size() >= end.size() &&
        upper.compare(upper.size() - end.size(), end.size(), end) == 0)
      return true;
  }
  return false;
}

// Waits between the tries of a record lock.
constexpr int kRecordLockRetryMs = 10;

// A table opened by name reads in the order of the first tag of its production index.
void SelectFirstOrder(xbase::WorkArea& area) {
  if (area.OrdCount() > 0) area.OrdSetFocus(1);
}

std::string_view TableNamePart(std::string_view logical_name) {
  const std::size_t slash = logical_name.rfind('\\');
  return slash == std::string_view::npos ? logical_name : logical_name.substr(slash + 1);
}

// Opens the file in a new work area; nullptr when the open was refused.
xbase::WorkArea* OpenArea(RunContext& run, const std::string& file_tested, const std::string& alias,
                          bool exclusive) {
  return run.areas().Use(run.Resolve(file_tested), alias,
                         exclusive ? xbase::ShareMode::kExclusive : xbase::ShareMode::kShared);
}

// The local path of a written one; nothing when it cannot be resolved (a drive letter with
// no folder mapped to it): such a table is as unreachable as a missing one.
std::optional<std::string> TryResolve(RunContext& run, const std::string& written) {
  try {
    return run.Resolve(written);
  } catch (const platform::PlatformError&) {
    return std::nullopt;
  }
}

// The alias a plain open leaves: the caller's, or the engine's default for the file.
std::string AliasOf(RunContext& run, const std::string& file_tested, const NameFileOptions& o) {
  if (!o.alias.empty()) return xbase::Upper(o.alias);
  return xbase::WorkAreas::DefaultAlias(run.Resolve(file_tested));
}

}  // namespace

std::string TableVariableName(std::string_view logical_name) {
  std::string name = xbase::Upper(TableNamePart(logical_name));
  for (std::string_view ext : {".CFG", ".MNU", ".TLB", ".FLD"})
    name = xbase::ReplaceAll(name, ext, "");
  return name;
}

std::string PhysicalPath(const RunContext& run, std::string_view logical_name) {
  return run.userpath + "\\" + std::string(logical_name);
}

bool IsSafeTableLocation(std::string_view folder, std::string_view table) {
  auto has_parent_step = [](std::string_view s) {
    std::size_t start = 0;
    while (start <= s.size()) {
      std::size_t end = s.find_first_of("\\/", start);
      if (end == std::string_view::npos) end = s.size();
      if (s.substr(start, end - start) == "..") return true;
      start = end + 1;
    }
    return false;
  };
  if (table.empty() || table.find_first_of("\\/:") != std::string_view::npos) return false;
  if (table == "." || table == "..") return false;
  if (folder.find(':') != std::string_view::npos) return false;
  if (!folder.empty() && (folder[0] == '\\' || folder[0] == '/')) return false;
  if (folder.find('\0') != std::string_view::npos || table.find('\0') != std::string_view::npos)
    return false;
  return !has_parent_step(folder);
}

std::string NameFilePlain(RunContext& run, std::string_view logical_name,
                          const NameFileOptions& options) {
  const std::string physical = PhysicalPath(run, logical_name);
  const std::string variable =
      options.alias.empty() ? TableVariableName(logical_name) : xbase::Upper(options.alias);
  const std::string file_tested =
      EndsWithAnyIgnoringCase(physical, {".CFG", ".MNU", ".TLB", ".FLD"}) ? physical
                                                                          : physical + ".DBF";
  const std::optional<std::string> local = TryResolve(run, file_tested);
  if (!local || !run.fs().Exists(*local)) return physical;
  const std::string alias = AliasOf(run, file_tested, options);
  RetryCancelQuestion question(
      run, std::string(kOpenErrorTitle),
      std::string(kOpenErrorBefore) + variable + std::string(kOpenErrorAfter));
  while (true) {
    if (!run.areas().IsOpen(alias)) OpenArea(run, file_tested, alias, options.exclusive);
    if (run.areas().IsOpen(variable) || options.quiet) break;
    if (question.Ask() == OperatorAnswer::kCancel) break;
  }
  if (xbase::WorkArea* area = run.areas().Find(alias)) {
    run.areas().Select(alias);
    SelectFirstOrder(*area);
  }
  return physical;
}

std::string NameFileDos(RunContext& run, std::string_view logical_name, std::string_view alias,
                        bool exclusive) {
  const std::string physical = PhysicalPath(run, logical_name);
  const std::string variable =
      alias.empty() ? TableVariableName(logical_name) : xbase::Upper(alias);
  const std::string file_tested =
      EndsWithAnyIgnoringCase(physical, {".CFG", ".MNU", ".DBQ"}) ? physical : physical + ".DBF";
  const std::optional<std::string> local = TryResolve(run, file_tested);
  bool opened = false;
  std::string reason;
  if (local && run.fs().Exists(*local)) {
    try {
      NameFileOptions options{std::string(alias), exclusive, true};
      const std::string area_alias = AliasOf(run, file_tested, options);
      xbase::WorkArea* area = OpenArea(run, file_tested, area_alias, exclusive);
      if (area != nullptr) {
        SelectFirstOrder(*area);
        opened = true;
      }
    } catch (const xbase::RuntimeError& e) {
      reason = e.what();
    }
    if (!opened) {
      run.Log(std::string(kLogNoAccess) + variable);
      if (!reason.empty()) run.Log(" " + reason);
    }
  } else {
    run.Log(std::string(kLogTableBefore) + file_tested + std::string(kLogTableUnavailable));
  }
  if (!opened) {
    try {
      platform::WriteWholeFile(run.fs(), run.WorkingFile("ErrNameF.txt"), file_tested);
    } catch (const std::exception&) {
      // The marker is a help for the installer; the log line above already says it.
    }
  }
  return physical;
}

namespace {

// The bounded wait of every record lock: one try, then up to 100 more after a short sleep,
// with a log line after each try but the last.
bool WaitForLock(RunContext& run, xbase::WorkArea& area, std::uint32_t record,
                 const std::function<bool()>& try_lock) {
  if (try_lock()) return true;
  constexpr int kAttempts = 100;
  for (int attempt = 1; attempt <= kAttempts; ++attempt) {
    // The interactive program holds a record only while its user saves it; a short real
    // wait between tries lets such a save finish instead of giving up within microseconds.
    run.clock().SleepFor(kRecordLockRetryMs);
    const bool held = try_lock();
    if (attempt < kAttempts) {
      run.Log(std::string(kLogLockRetry) + area.alias() + " " + std::to_string(record));
    }
    if (held) return true;
  }
  return false;
}

}  // namespace

bool BlockRec(RunContext& run) {
  xbase::WorkArea& area = run.areas().Current();
  return WaitForLock(run, area, area.RecNo(), [&area] { return area.RLock(); });
}

bool BlockRecord(RunContext& run, xbase::WorkArea& area, std::uint32_t record) {
  area.GoTo(record);
  return WaitForLock(run, area, record, [&area, record] { return area.LockRecord(record); });
}

void Cerrar(RunContext& run) {
  run.areas().CloseAll();
  for (const auto& [table, index] : run.temp_tables()) {
    std::string memo = table;
    if (memo.size() >= 4) memo.replace(memo.size() - 4, 4, ".FPT");
    for (const std::string& file : {table, memo, index}) {
      try {
        run.fs().Remove(run.Resolve(file));
      } catch (const std::exception&) {
        // A file that cannot be removed stays behind in GTemp; its name is never handed out
        // again, so it harms no later run.
      }
    }
  }
}

}  // namespace morvento::tables
