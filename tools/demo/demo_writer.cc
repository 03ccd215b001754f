/*
 * Writes a demo installation. WriteInstallation first rejects rows for tables the schema lacks. It
 * then writes the configuration table into the installation folder, each schema table below the
 * data folder, and finally the pictures. Every table goes through WriteTable: it creates missing
 * folders, creates the DBF, fills it through an exclusive handle, commits and releases that
 * handle, removes the old CDX, and only then builds the tags through a separate work area.
 */
#include "demo_writer.h"

#include <cstdint>
#include <optional>

#include "demo_invoices.h"
#include "demo_receipts.h"

#include "xbase/area/work_areas.h"
#include "xbase/dbf/dbf_table.h"

namespace morvento::demo {
namespace {

// Creates a folder and every missing folder above it.
void MakeFolders(platform::FileSystem& fs, const std::string& folder) {
  // Recursion stops at an empty string or an existing folder. For "/a/b/c" with only "/a" present,
  // it creates "/a/b" and then "/a/b/c".
  if (folder.empty() || fs.IsDirectory(folder)) return;
  const std::size_t slash = folder.find_last_of('/');
  // The slash > 0 test keeps a leading root slash from recursing into an empty parent.
  if (slash != std::string::npos && slash > 0) MakeFolders(fs, folder.substr(0, slash));
  fs.CreateDirectory(folder);
}

// With no slash, npos makes substr return the whole path.
std::string FolderOf(const std::string& path) { return path.substr(0, path.find_last_of('/')); }

void AppendRows(xbase::DbfTable& table, const std::vector<Row>& rows) {
  for (const Row& row : rows) {
    // Each row starts from a blank record, so fields the row does not name keep their blank value.
    std::vector<std::uint8_t> record = table.BlankRecord();
    for (const auto& [name, value] : row.values) {
      const std::optional<std::size_t> field = table.FieldIndex(name);
      // A field name the table lacks aborts the whole write instead of being dropped.
      if (!field) {
        throw DemoError(table.path() + ": no field " + name);
      }
      table.PutValue(record, *field, value);
    }
    table.AppendRecord(record);
  }
}

// Tags are built through the work-area layer, as INDEX ON builds them: the production index
// is created beside the table and the header flag set.
void BuildTags(const DemoTarget& target, const std::string& dbf_path,
               const std::vector<DemoTag>& tags) {
  // These work areas are built over the same file system and clock as the table they index.
  xbase::WorkAreas areas(xbase::TableContext{target.fs, target.clock});
  xbase::WorkArea* area = areas.Use(dbf_path, "DEMO", xbase::ShareMode::kExclusive);
  if (area == nullptr) throw DemoError(dbf_path + ": held by another process");
  for (const DemoTag& tag : tags) {
    area->IndexOn({tag.name, tag.key_expression, "", tag.descending, false});
  }
  // Releases the exclusive hold taken by Use before returning.
  areas.CloseAll();
}

}  // namespace

std::string DataFolder(const std::string& installation_folder) {
  return installation_folder + "/" + std::string(kDataFolder);
}

std::string TablePath(const std::string& installation_folder, const DemoTable& table) {
  return DataFolder(installation_folder) + "/" + table.folder + "/" + table.file_name;
}

std::string TableFilePath(const std::string& installation_folder, const DemoTable& table,
                          std::string_view extension) {
  // Same folder as TablePath, but the name comes from SiblingFile, such as the CDX beside the DBF.
  return DataFolder(installation_folder) + "/" + table.folder + "/" + table.SiblingFile(extension);
}

void WriteTable(const DemoTarget& target, const std::string& dbf_path, const std::string& cdx_path,
                const std::vector<xbase::FieldDefinition>& fields, const std::vector<Row>& rows,
                const std::vector<DemoTag>& tags) {
  const xbase::TableContext context{target.fs, target.clock};
  MakeFolders(target.fs, FolderOf(dbf_path));
  // A nullptr from the exclusive Open means another process holds the file just created.
  xbase::DbfTable::Create(context, dbf_path, fields);
  auto table = xbase::DbfTable::Open(context, dbf_path, xbase::ShareMode::kExclusive);
  if (table == nullptr) throw DemoError(dbf_path + ": held by another process");
  AppendRows(*table, rows);
  table->Commit();
  // Closes the exclusive handle before BuildTags opens the same file again through a work area.
  table.reset();
  // A structural index left over from an earlier run would no longer match the records.
  target.fs.Remove(cdx_path);
  // A table without tags ends with no CDX at all, since any old one was removed above.
  if (!tags.empty()) BuildTags(target, dbf_path, tags);
}

void WriteInstallation(const DemoTarget& target, const DemoRows& rows) {
  // Every name is checked before anything is written, so an unknown name leaves the disk
  // untouched.
  for (const std::string& name : rows.Names()) {
    if (name != kConfigurationFile && FindDemoTable(name) == nullptr) {
      throw DemoError("rows for a table the installation does not have: " + name);
    }
  }
  MakeFolders(target.fs, target.folder);
  const std::vector<Row>* configuration = rows.Find(kConfigurationFile);
  if (configuration == nullptr) throw DemoError("no record for " + std::string(kConfigurationFile));
  const std::string configuration_path = target.folder + "/" + std::string(kConfigurationFile);
  // The configuration table gets no tags, but a CLAVE.CDX left from an earlier run is still
  // removed.
  WriteTable(target, configuration_path, target.folder + "/CLAVE.CDX", ConfigurationFields(),
             *configuration, {});
  // Schema tables without rows are still written, empty, from this shared empty list.
  static const std::vector<Row> kNoRows;
  for (const DemoTable& table : DemoSchema()) {
    const std::vector<Row>* table_rows = rows.Find(table.logical_name());
    WriteTable(target, TablePath(target.folder, table), TableFilePath(target.folder, table, "CDX"),
               table.fields, table_rows != nullptr ? *table_rows : kNoRows, table.tags);
  }
  WriteDemoPictures(target.fs, target.folder);
  WriteSignaturePicture(target.folder + "/DocuSign.JPG");
}

}  // namespace morvento::demo
