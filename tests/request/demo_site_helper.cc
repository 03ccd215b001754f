/*
 * Implements DemoSite on top of a DemoInstallation. Requests are written as files and the program
 * binary runs on them in a forked child, while tables are read and written in-process through the
 * xbase table engine. Start writes the request, removes any old response and forks; Finish waits
 * on that child and reads the response. So Ask is Start followed by Finish, and overlapping runs
 * are several Starts followed by their Finishes. Records, Seek, Put and CheckIndex each open their
 * own file system, work areas and table for the one call, dated by a fixed clock.
 */
#include "request/demo_site.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "demo_schema.h"
#include "demo_writer.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "request/installation_helper.h"
#include "xbase/area/area_index.h"
#include "xbase/area/work_areas.h"
#include "xbase/cdx/cdx_cursor.h"
#include "xbase/cdx/cdx_index.h"
#include "xbase/core/text.h"
#include "xbase/dbf/dbf_table.h"

namespace morvento::testing {

namespace {

// Path of the external index reader. CheckIndex only calls it when this file is executable.
constexpr const char* kIndexDump = "/usr/bin/index_dump";

// The demo's tables carry the last day of its history as their update date.
const platform::FixedClock kDemoClock(platform::CivilTime{2026, 3, 31, 18, 0, 0});

// Reads the whole file in binary mode. A missing file yields an empty string, because the stream
// then delivers no characters.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

// Turns a request name into its response name by replacing every "pos" with "res", so
// "pos_q1.json" becomes "res_q1.json". The next search starts at the replaced spot, which now
// holds "res" and is not matched again.
std::string ResponseName(std::string name) {
  for (std::size_t at = name.find("pos"); at != std::string::npos; at = name.find("pos", at)) {
    name.replace(at, 3, "res");
  }
  return name;
}

// Maps each field name to its value. It adds "_DELETED", which is true when the record's first
// byte is the deletion mark '*', and "_RECNO", the record number as a double.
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

// Runs the dump tool on one tag with stderr merged into the pipe. From each output line it takes
// the number after the last space as a record number, and skips lines without a space. A pipe that
// fails to open gives an empty list.
std::vector<std::uint32_t> IndependentListing(const std::string& cdx, const std::string& tag) {
  const std::string command =
      std::string(kIndexDump) + " -type=char '" + cdx + "' " + tag + " 2>&1";
  std::vector<std::uint32_t> records;
  FILE* pipe = ::popen(command.c_str(), "r");
  char line[1024];
  while (pipe != nullptr && std::fgets(line, sizeof line, pipe) != nullptr) {
    // Cuts the line at its newline and trims trailing blanks, so the last space is the one before
    // the record number.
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

std::string DemoSite::TableFile(const std::string& logical_name,
                                const std::string& extension) const {
  const demo::DemoTable* table = demo::FindDemoTable(logical_name);
  if (table == nullptr) return {};
  return demo::TableFilePath(folder(), *table, extension);
}

// Truncates and writes the request file, then deletes the old response so that Response sees only
// what this run writes. The child changes into the installation folder, points ODBCINI at the
// installation's odbc.ini and execs the program with the request name as its one argument. It
// exits with 126 if chdir fails and 127 if execv returns. The parent returns the child's pid
// without waiting.
int DemoSite::Start(const std::string& name, const std::string& request) const {
  std::ofstream(installation_.File(name), std::ios::binary | std::ios::trunc) << request;
  ::unlink(installation_.File(ResponseName(name)).c_str());
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(folder().c_str()) != 0) _exit(126);
    ::setenv("ODBCINI", installation_.File("odbc.ini").c_str(), 1);
    std::string binary = MorventoBinary();
    std::string argument = name;
    char* argv[] = {binary.data(), argument.data(), nullptr};
    ::execv(binary.c_str(), argv);
    _exit(127);
  }
  return pid;
}

// Blocks until that child ends. The exit status is ignored; the result is whatever response file
// the run left.
std::string DemoSite::Finish(int pid, const std::string& name) const {
  int status = 0;
  ::waitpid(pid, &status, 0);
  return Response(name);
}

std::string DemoSite::Response(const std::string& name) const {
  return ReadText(installation_.File(ResponseName(name)));
}

std::string DemoSite::Ask(const std::string& name, const std::string& request) const {
  return Finish(Start(name, request), name);
}

// Reads records 1 through record_count in order, so deleted records are included and an empty
// table gives an empty list.
std::vector<DemoRecord> DemoSite::Records(const std::string& logical_name) const {
  platform::PosixFileSystem fs;
  auto table = xbase::DbfTable::Open({fs, kDemoClock}, TableFile(logical_name),
                                     xbase::ShareMode::kShared, true);
  std::vector<DemoRecord> out;
  for (std::uint32_t r = 1; r <= table->record_count(); ++r) out.push_back(ReadRecord(*table, r));
  return out;
}

// Deleted records are hidden before the table is opened under the alias "SOUGHT". A missing area,
// an unknown tag or a failed seek each give an empty list; otherwise the result is the record the
// area stands on after the seek.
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

// Moves to the record and takes its lock before writing. If the lock is refused it throws and
// nothing is written; otherwise the field is set and the lock released.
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

// Only the first index of the area is checked. Each verifier finding is labelled with its tag and
// the page offset it reports. When the dump tool is executable, the engine's records for each tag
// are collected in key order (GoTop, then forward Skip). Any difference from the tool's list, in
// content or in order, adds one finding for that tag.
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

// An empty result or an empty first row gives nullopt.
std::optional<std::string> DemoSite::QueryValue(const std::string& statement) const {
  const auto rows = installation_.QuerySql(statement);
  if (rows.empty() || rows.front().empty()) return std::nullopt;
  return rows.front().front();
}

std::vector<std::vector<std::string>> DemoSite::QueryRows(const std::string& statement) const {
  return installation_.QuerySql(statement);
}

bool DemoSite::RunSql(const std::string& statement) const {
  return installation_.RunSql(statement);
}

// Reads Morvento.Log from the installation folder; the result is empty when the file does not
// exist.
std::string DemoSite::Log() const { return ReadText(installation_.File("Morvento.Log")); }

}  // namespace morvento::testing
