/*
 * Looks up a user's name by user number in the users table and returns it cut or padded to 30
 * characters, or 30 blanks when it cannot be found. UsersDataset reuses the run's open USERS
 * dataset, or opens one without leaving a variable behind. DaUser scans that dataset from the top
 * and takes the first row whose UNUM matches. Any exception from opening or reading gives the
 * blank result. The run's active dataset is put back on both paths.
 */
#include "business/user_names.h"

#include <exception>

#include "tables/name_file.h"
#include "xbase/area/keep_selection.h"
#include "xbase/core/number_format.h"
#include "xbase/core/text.h"

namespace morvento::business {

namespace {

constexpr std::string_view kUserTable = "Principa\\Users";
constexpr std::string_view kUserVariable = "USERS";
constexpr std::size_t kNameWidth = 30;

// A character UNUM matches after trimming. A numeric UNUM matches the parsed code, for example
// UNUM 7 with "7". An empty code never matches a numeric UNUM. Any other field type never matches.
bool SameUser(const xbase::Value& number, const std::string& wanted) {
  if (number.is_character()) return xbase::AllTrim(number.text()) == wanted;
  if (number.is_numeric()) return !wanted.empty() && number.number() == xbase::ParseDecimal(wanted);
  return false;
}

// The caller's open users dataset, or one opened for this call (private: no variable left).
std::shared_ptr<sql::Dataset> UsersDataset(tables::RunContext& run) {
  std::shared_ptr<sql::Dataset> users = run.TableVariable(kUserVariable);
  // An open dataset of the caller is used as it stands. Only a missing or closed one leads to
  // opening the table here.
  if (users != nullptr && users->IsOpen()) return users;
  tables::OpenOptions options;
  options.private_variable = true;
  std::optional<tables::TableHandle> handle = tables::NameFileSql(run, kUserTable, options);
  // A failed open gives nullptr, and DaUser then keeps the blank name.
  return handle ? handle->dataset : nullptr;
}

}  // namespace

std::string DaUser(tables::RunContext& run, std::string_view user) {
  const std::string blank(kNameWidth, ' ');
  const std::string wanted = xbase::AllTrim(user);
  const xbase::KeepSelection keep(run.areas());
  // Opening the table may change base_activa. It is restored after the try block, so the exception
  // path restores it too.
  const std::shared_ptr<sql::Dataset> previous_active = run.base_activa;
  std::string name = blank;
  try {
    std::shared_ptr<sql::Dataset> users = UsersDataset(run);
    if (users != nullptr) {
      // A dataset already at end of file is requeried before the scan, since the loop would
      // otherwise see no rows.
      if (users->Eof()) users->ReQuery("*");
      // Compared as values: a user code holding a quote is just a code.
      for (users->GoTop(); !users->Eof(); users->Skip(1)) {
        if (!SameUser(users->Field("UNUM"), wanted)) continue;
        const xbase::Value found = users->Field("UDES");
        // A non-character UDES leaves the 30 blanks. The break still ends the search at the first
        // matching row.
        if (found.is_character()) name = xbase::PadRight(found.text(), kNameWidth);
        break;
      }
    }
  } catch (const std::exception&) {
    name = blank;  // no connection or no table: no name
  }
  run.base_activa = previous_active;
  return name;
}

}  // namespace morvento::business
