/*
 * Gives the invoice steps one way to reach a voucher table and read its fields. VoucherTable
 * reuses the dataset held in a run variable or opens one by logical name. SeekKey positions the
 * dataset on a key. The field readers go through FieldOrNil, so a missing field, a read error or
 * the end of the table all yield the empty value of the kind asked for.
 */
#include "documents/invoice/voucher_tables.h"

#include <exception>

#include "tables/name_file.h"
#include "xbase/core/text.h"

namespace morvento::documents::invoice {

namespace {

// Asking a SQL dataset whether it has a field costs a round trip to the server, so the field
// is read and a missing one recognised by its error.
xbase::Value FieldOrNil(sql::Dataset& table, std::string_view field) {
  // At the end of the table there is no current record, so every reader returns its default there.
  if (table.Eof()) return {};
  try {
    return table.Field(field);
  } catch (const std::exception&) {
    return {};
  }
}

}  // namespace

std::shared_ptr<sql::Dataset> VoucherTable(tables::RunContext& run, std::string_view variable,
                                           std::string_view logical_name, std::string_view order) {
  std::shared_ptr<sql::Dataset> table = run.TableVariable(variable);
  // Opens the logical name only when the variable holds no open table and a name was given. A
  // failure is logged and answers nullptr.
  if ((!table || !table->IsOpen()) && !logical_name.empty()) {
    try {
      tables::OpenOptions options;
      options.alias = std::string(variable);
      // A table of DOS kind is opened as DBF.
      if (tables::ResolveTableKind(run, logical_name) == sql::TableKind::kDos) options.kind = "DBF";
      table = tables::NameFile(run, logical_name, options).dataset;
    } catch (const std::exception& error) {
      run.Log("No se puede abrir " + std::string(logical_name) + ": " + error.what());
      return nullptr;
    }
  }
  // The order is set even on a table the caller already had open, so that caller's current order
  // changes too.
  if (table && !order.empty()) table->OrdSetFocus(order);
  return table;
}

bool SeekKey(sql::Dataset& table, const std::string& key) {
  try {
    // A seek that throws counts the same as one that finds nothing or lands at the end.
    if (!table.Seek(xbase::Value(key)) || table.Eof()) return false;
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

std::string Text(sql::Dataset& table, std::string_view field) {
  const xbase::Value value = FieldOrNil(table, field);
  return value.is_character() ? value.text() : std::string();
}

std::string Trimmed(sql::Dataset& table, std::string_view field) {
  return xbase::AllTrim(Text(table, field));
}

double Number(sql::Dataset& table, std::string_view field) {
  const xbase::Value value = FieldOrNil(table, field);
  return value.is_numeric() ? value.number() : 0;
}

bool Flag(sql::Dataset& table, std::string_view field) {
  const xbase::Value value = FieldOrNil(table, field);
  if (value.is_logical()) return value.logical();
  // A logical field is returned as is, and a number counts as true when nonzero. Text, dates or a
  // missing field give false.
  return value.is_numeric() && value.number() != 0;
}

xbase::Date DateField(sql::Dataset& table, std::string_view field) {
  const xbase::Value value = FieldOrNil(table, field);
  return value.is_date() ? value.date() : xbase::Date();
}

}  // namespace morvento::documents::invoice
