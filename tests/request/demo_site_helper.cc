#include "request/demo_site.h"

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "demo_data.h"
#include "demo_schema.h"
#include "demo_writer.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/ini_file.h"
#include "request/installation_helper.h"
#include "sql/connection_setup.h"
#include "sql/sql_server_helper.h"
#include "xbase/area_index.h"
#include "xbase/cdx_cursor.h"
#include "xbase/cdx_index.h"
#include "xbase/dbf_table.h"
#include "xbase/text.h"
#include "xbase/work_areas.h"

namespace morvento::testing {

namespace {

constexpr const char* kAdminSource = "DemoSiteRoot";
constexpr const char* kRunSource = "DemoSite";
constexpr const char* kIndexDump = "/usr/bin/index_dump";

// The demo's tables carry the last day of its history as their update date.
const platform::FixedClock kDemoClock(platform::CivilTime{2026, 3, 31, 18, 0, 0});

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

void WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

std::string ResponseName(std::string name) {
  for (std::size_t at = name.find("pos"); at != std::string::npos; at = name.find("pos", at)) {
    name.replace(at, 3, "res");
  }
  return name;
}

std::unique_ptr<sql::SqlDataSource> Connect(const ServerAddress& server, const std::string& db) {
  auto admin = std::make_unique<sql::SqlDataSource>();
  admin->data_source_name = kAdminSource;
  admin->user = server.user;
  admin->password = server.password;
  admin->abort_on_errors = false;
  if (!admin->Connect()) return nullptr;
  if (!db.empty() && !admin->Execute("Use " + db)) return nullptr;
  return admin;
}

// The statements of a file of the demo's SQL side, split at the semicolons that end lines.
std::vector<std::string> Statements(const std::string& file) {
  std::vector<std::string> out;
  std::string current, line;
  std::istringstream in(ReadText(std::string(MORVENTO_DEMO_SQL_DIR) + "/" + file));
  while (std::getline(in, line)) {
    if (line.rfind("--", 0) == 0) continue;
    current += line + "\n";
    if (!line.empty() && line.back() == ';') {
      out.push_back(current.substr(0, current.size() - 2));
      current.clear();
    }
  }
  return out;
}

DemoRecord ReadRecord(xbase::DbfTable& table, std::uint32_t record) {
  std::vector<std::uint8_t> buffer(table.record_length());
  table.ReadRecord(record, buffer);
  DemoRecord out;
  for (std::size_t f = 0; f < table.fields().size(); ++f) {
    out[table.fields()[f].name] = table.GetValue(buffer, f);
  }
  out["_DELETED"] = xbase::Value(buffer[0] == '*');
  out["_RECNO"] = xbase::Value(static_cast<double>(record));
  return out;
}

std::vector<std::uint32_t> IndependentListing(const std::string& cdx, const std::string& tag) {
  const std::string command =
      std::string(kIndexDump) + " -type=char '" + cdx + "' " + tag + " 2>&1";
  std::vector<std::uint32_t> records;
  FILE* pipe = ::popen(command.c_str(), "r");
  char line[1024];
  while (pipe != nullptr && std::fgets(line, sizeof line, pipe) != nullptr) {
    std::string text = xbase::RTrim(std::string(line, std::strcspn(line, "\n")));
    const std::size_t space = text.rfind(' ');
    if (space == std::string::npos) continue;
    records.push_back(
        static_cast<std::uint32_t>(std::strtoul(text.c_str() + space + 1, nullptr, 10)));
  }
  if (pipe != nullptr) ::pclose(pipe);
  return records;
}

}  // namespace

DemoSite::DemoSite() {
  platform::PosixFileSystem fs;
  demo::WriteInstallation(demo::DemoTarget{dir_.path(), fs, kDemoClock},
                          demo::GenerateDemoRows(demo::DataFolder(dir_.path())));
  WriteText(dir_.File("fonts.dat"), ReadText(std::string(MORVENTO_BINARY_DIR) + "/fonts.dat"));
  SetUpSql();
}

void DemoSite::SetUpSql() {
  const std::optional<ServerAddress> server = TestServer();
  if (!server) return;
  ::setenv("ODBCINI", dir_.File("odbc.ini").c_str(), 1);
  platform::IniFile sources = platform::IniFile::Load(dir_.File("odbc.ini"));
  for (const char* name : {kAdminSource, kRunSource}) {
    sources.Set(name, "Driver", kDriverName);
    sources.Set(name, "SERVER", server->host);
    sources.Set(name, "Port", server->port);
    sources.Set(name, "Charset", "latin1");
  }
  sources.Save();
  std::unique_ptr<sql::SqlDataSource> admin = Connect(*server, "");
  if (!admin) return;
  static std::atomic<int> counter{0};
  const std::string database =
      "kmx_sql_demo" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
  if (!admin->Execute("CREATE DATABASE " + database) || !admin->Execute("Use " + database)) return;
  for (const char* file : {"demo_mysql.sql", "demo_queries.sql", "demo_orders.sql"}) {
    for (const std::string& statement : Statements(file)) {
      if (!admin->Execute(statement)) ADD_FAILURE() << file << ": " << statement;
    }
  }
  database_ = database;
  WriteText(dir_.File("Borvel.Ini"),
            "[Instalacion]\r\nTipo_PC=1\r\nClaveServicio=" + std::string(kServicePassword) +
                "\r\n[SQL_" + sql::GetUserName() + "]\r\n" + kRunSource + "=" + server->host +
                ", , , " + database_ + ", 1, " + server->port + "\r\n");
  sql::SqlContext context = sql::MakeSqlContext(dir_.path(), dir_.path());
  context.odbc_ini_path = dir_.File("odbc.ini");
  sql::CreaUserFennicBorvel(context, kAdminSource, server->user, server->password);
}

DemoSite::~DemoSite() {
  const std::optional<ServerAddress> server = TestServer();
  if (!server || database_.empty()) return;
  if (std::unique_ptr<sql::SqlDataSource> admin = Connect(*server, "")) {
    admin->Execute("DROP DATABASE IF EXISTS " + database_);
  }
}

std::string DemoSite::TableFile(const std::string& logical_name,
                                const std::string& extension) const {
  const demo::DemoTable* table = demo::FindDemoTable(logical_name);
  if (table == nullptr) return {};
  return demo::TableFilePath(dir_.path(), *table, extension);
}

int DemoSite::Start(const std::string& name, const std::string& request) const {
  WriteText(dir_.File(name), request);
  ::unlink(dir_.File(ResponseName(name)).c_str());
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(dir_.path().c_str()) != 0) _exit(126);
    ::setenv("ODBCINI", dir_.File("odbc.ini").c_str(), 1);
    std::string binary = MorventoBinary();
    std::string argument = name;
    char* argv[] = {binary.data(), argument.data(), nullptr};
    ::execv(binary.c_str(), argv);
    _exit(127);
  }
  return pid;
}

std::string DemoSite::Finish(int pid, const std::string& name) const {
  int status = 0;
  ::waitpid(pid, &status, 0);
  return ReadText(dir_.File(ResponseName(name)));
}

std::string DemoSite::Ask(const std::string& name, const std::string& request) const {
  return Finish(Start(name, request), name);
}

std::vector<DemoRecord> DemoSite::Records(const std::string& logical_name) const {
  platform::PosixFileSystem fs;
  auto table = xbase::DbfTable::Open({fs, kDemoClock}, TableFile(logical_name),
                                     xbase::ShareMode::kShared, true);
  std::vector<DemoRecord> out;
  for (std::uint32_t r = 1; r <= table->record_count(); ++r) out.push_back(ReadRecord(*table, r));
  return out;
}

std::vector<DemoRecord> DemoSite::Seek(const std::string& logical_name, const std::string& tag,
                                       const xbase::Value& key) const {
  platform::PosixFileSystem fs;
  xbase::WorkAreas areas({fs, kDemoClock});
  areas.SetDeletedHidden(true);
  xbase::WorkArea* area = areas.Use(TableFile(logical_name), "SOUGHT", xbase::ShareMode::kShared);
  std::vector<DemoRecord> out;
  if (area == nullptr || !area->OrdSetFocus(tag) || !area->Seek(key)) return out;
  out.push_back(ReadRecord(area->table(), area->RecNo()));
  return out;
}

void DemoSite::Put(const std::string& logical_name, std::uint32_t record, const std::string& field,
                   const xbase::Value& value) const {
  platform::PosixFileSystem fs;
  xbase::WorkAreas areas({fs, kDemoClock});
  xbase::WorkArea* area = areas.Use(TableFile(logical_name), "CHANGED", xbase::ShareMode::kShared);
  area->GoTo(record);
  if (!area->RLock()) throw std::runtime_error("record locked");
  area->FieldPut(field, value);
  area->Unlock();
}

std::vector<std::string> DemoSite::CheckIndex(const std::string& logical_name) const {
  platform::PosixFileSystem fs;
  xbase::WorkAreas areas({fs, kDemoClock});
  xbase::WorkArea* area = areas.Use(TableFile(logical_name), "CHECKED", xbase::ShareMode::kShared);
  std::vector<std::string> findings;
  if (area == nullptr || area->indexes().empty()) return {"no index"};
  xbase::AreaIndex& index = *area->indexes().front();
  const bool independent = ::access(kIndexDump, X_OK) == 0;
  for (const std::string& tag : index.ListTags()) {
    for (const auto& finding : index.Verify(tag)) {
      findings.push_back(tag + " page " + std::to_string(finding.offset) + ": " + finding.what);
    }
    if (!independent) continue;
    std::vector<std::uint32_t> ours;
    {
      auto access = index.index().Lock(xbase::CdxLockKind::kRead);
      xbase::CdxCursor cursor(index.index(), *index.index().FindTag(tag));
      for (bool on = cursor.GoTop(); on; on = cursor.Skip(true)) ours.push_back(cursor.record());
    }
    if (IndependentListing(TableFile(logical_name, "CDX"), tag) != ours) {
      findings.push_back(tag + ": the independent reader lists other records");
    }
  }
  return findings;
}

std::unique_ptr<sql::SqlDataSource> DemoSite::Admin() const {
  const std::optional<ServerAddress> server = TestServer();
  return server ? Connect(*server, database_) : nullptr;
}

std::optional<std::string> DemoSite::QueryValue(const std::string& statement) const {
  std::unique_ptr<sql::SqlDataSource> admin = Admin();
  if (!admin) return std::nullopt;
  std::optional<sql::Cell> cell = admin->QueryValue(statement);
  if (!cell || !*cell) return std::nullopt;
  return **cell;
}

std::string DemoSite::Log() const { return ReadText(dir_.File("Morvento.Log")); }

}  // namespace morvento::testing
