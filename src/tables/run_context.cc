/*
 * Wires the run's work areas, expression resolver and function table together, so expressions read
 * the run's variables and fields and the areas log into `XLOG`. Named values and table variables
 * are kept under upper-cased keys, so lookups ignore case.
 */
#include "tables/run_context.h"

#include "tables/log_line.h"
#include "xbase/core/text.h"
#include "xbase/expr/expr_standard_functions.h"

namespace morvento::tables {

// The resolver takes `areas_` and `expr_settings_`, which are built before it, plus a callback
// into ReadValue that supplies the run's variables.
RunContext::RunContext(RunServices services, std::string working_folder)
    : services_(services),
      working_folder_(std::move(working_folder)),
      areas_(xbase::TableContext{services.fs, services.clock}),
      resolver_(areas_, expr_settings_, services.clock,
                [this](std::string_view name, xbase::Value& out) { return ReadValue(name, out); }),
      functions_(xbase::MakeStandardFunctionTable()) {
  // These settings hold until ApplyProcessSettings switches the dates and starts hiding deleted
  // records.
  expr_settings_.dates = xbase::DateSettings::Initial();
  expr_settings_.deleted_hidden = false;
  areas_.SetLog([this](std::string_view message) { Log(message); });
}

std::string RunContext::WorkingFile(std::string_view name) const {
  return working_folder_ + "/" + std::string(name);
}

std::string RunContext::Resolve(std::string_view written) {
  // A drive is a second character ':' as in "C:\x". A name such as "Ventas\Facturas" has neither a
  // drive nor a leading separator, so it is placed under the working folder.
  const bool has_drive = written.size() >= 2 && written[1] == ':';
  const bool rooted = !written.empty() && (written[0] == '\\' || written[0] == '/');
  if (has_drive || rooted) return platform::ResolveWindowsPath(fs(), written, drives_);
  return platform::ResolveWindowsPath(fs(), WorkingFile(written), drives_);
}

void RunContext::ApplyProcessSettings() {
  expr_settings_.dates = xbase::DateSettings::Process();
  // The flag is set both for expressions and for the work areas so that both see the same records.
  expr_settings_.deleted_hidden = true;
  areas_.SetDeletedHidden(true);
}

void RunContext::SetLetterCase(xbase::LetterCase rule) {
  // Both must get the rule: UPPER()/LOWER() in compiled expressions and the keys of opened indexes
  // then fold letters the same way.
  xbase::UseLetterCase(*functions_, rule);
  areas_.SetLetterCase(rule);
}

xbase::Expression RunContext::Compile(std::string_view text) const {
  return xbase::Expression::Compile(text, functions_);
}

xbase::Value RunContext::Evaluate(std::string_view text) {
  return Compile(text).Evaluate(resolver_);
}

void RunContext::Log(std::string_view message) { xlog_ += LogLine(clock(), dates(), message); }

void RunContext::SetValue(std::string_view name, xbase::Value value) {
  values_[xbase::Upper(name)] = std::move(value);
}

// The four fixed names are read from the public fields, so a value stored through SetValue under
// one of them is never read here. False tells the caller the name is unknown.
bool RunContext::ReadValue(std::string_view name, xbase::Value& out) const {
  const std::string key = xbase::Upper(name);
  if (key == "USERPATH") {
    out = xbase::Value(userpath);
  } else if (key == "SUC") {
    out = xbase::Value(suc);
  } else if (key == "PV") {
    out = xbase::Value(pv);
  } else if (key == "USER") {
    out = xbase::Value(user);
  } else {
    auto it = values_.find(key);
    if (it == values_.end()) return false;
    out = it->second;
  }
  return true;
}

void RunContext::SetTableVariable(std::string_view name, std::shared_ptr<sql::Dataset> dataset) {
  table_variables_[xbase::Upper(name)] = std::move(dataset);
}

std::shared_ptr<sql::Dataset> RunContext::TableVariable(std::string_view name) const {
  // A name with no variable gives nullptr.
  auto it = table_variables_.find(xbase::Upper(name));
  return it == table_variables_.end() ? nullptr : it->second;
}

}  // namespace morvento::tables
