// The numbered work areas of a run, their aliases and the current area.
//
// Areas are numbered from 1; opening a table takes the lowest free number and makes it
// current. Aliases are matched without regard to case and default to the table file's base
// name, upper-cased. Each area owns its own open of the file, so two areas on one table hold
// separate locks, and closing one never drops the locks held through the other.
#ifndef MORVENTO_XBASE_AREA_WORK_AREAS_H_
#define MORVENTO_XBASE_AREA_WORK_AREAS_H_

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "xbase/area/work_area.h"

namespace morvento::xbase {

class WorkAreas {
 public:
  explicit WorkAreas(const TableContext& context);
  ~WorkAreas();
  WorkAreas(const WorkAreas&) = delete;
  WorkAreas& operator=(const WorkAreas&) = delete;

  // Opens a table in the lowest free area and selects it. A refused open (another process
  // holds the table in a conflicting share mode) is not an error: it answers nullptr, the
  // area stays closed and net_error() is true. A missing or damaged file raises TableError; an
  // alias already in use raises TableError.
  WorkArea* Use(const std::string& path, std::string_view alias = {},
                ShareMode mode = ShareMode::kShared, bool read_only = false);
  // Whether the last Use was refused.
  bool net_error() const { return net_error_; }

  // Selects the area of an alias; answers false (selection unchanged) when none is open.
  bool Select(std::string_view alias);
  // Selects an area by number, open or not; 0 selects the lowest free area.
  void Select(int number);
  int current_number() const { return current_; }
  // The current area, or nullptr when it is not open.
  WorkArea* current();
  // The current area; raises TableError when it is not open.
  WorkArea& Current();
  WorkArea* Find(std::string_view alias);
  WorkArea* Find(int number);
  bool IsOpen(std::string_view alias) { return Find(alias) != nullptr; }

  void Close(std::string_view alias);
  void CloseCurrent();
  void CloseAll();
  void CommitAll();

  // The process-wide switch: deleted records are hidden from every navigation.
  bool deleted_hidden() const { return settings_.deleted_hidden; }
  void SetDeletedHidden(bool hidden) { settings_.deleted_hidden = hidden; }
  // The process-wide switch: a seek that finds nothing stands on the next key in order.
  bool soft_seek() const { return settings_.soft_seek; }
  void SetSoftSeek(bool soft) { settings_.soft_seek = soft; }
  // How long tables opened from now on wait for a lock of another process.
  void SetLockWait(std::chrono::milliseconds wait) { context_.lock_wait = wait; }
  std::chrono::milliseconds lock_wait() const { return context_.lock_wait; }
  // An observer of every write of the tables opened from now on (TableContext::watcher).
  void SetWriteWatcher(RecordObserver* watcher) { context_.watcher = watcher; }
  // The functions index key and FOR expressions may call (the standard ones by default).
  void SetKeyFunctions(std::shared_ptr<const FunctionTable> functions) {
    settings_.key_functions = std::move(functions);
  }
  // The installation's letter-case rule for the keys of the indexes opened from now on.
  LetterCase letter_case() const { return settings_.letter_case; }
  void SetLetterCase(LetterCase rule) { settings_.letter_case = rule; }
  // Where the indexes' lines for the run's log go.
  void SetLog(std::function<void(std::string_view)> log) { settings_.log = std::move(log); }

  // Field reads for the expression evaluator: a field of the current area, or `alias->field`.
  // They answer false when there is no such area or field.
  bool ReadField(std::string_view name, Value& out);
  bool ReadAliasField(std::string_view alias, std::string_view name, Value& out);

  // The alias a table file gets when none is given: its base name, upper-cased.
  static std::string DefaultAlias(const std::string& path);

 private:
  int LowestFree() const;

  TableContext context_;
  WorkAreaSettings settings_;
  std::map<int, std::unique_ptr<WorkArea>> areas_;
  int current_ = 1;
  bool net_error_ = false;
};

}  // namespace morvento::xbase

#endif  // MORVENTO_XBASE_AREA_WORK_AREAS_H_
