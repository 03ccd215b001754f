// morvento-table: shows a DBF table to a person: its header, its fields and its records, and
// the tags of its production index; checks and rebuilds that index.
//
//   morvento-table [--header] [--fields] [--records[=FIRST[,COUNT]]] [--tags] [--keys=TAG]
//                  [--check] [--reindex] [--case=ASCII|ANSI] FILE
//
// Without options it prints header, fields and records. The table is opened shared and
// read-only, so it can be looked at while other programs use it; only --reindex opens it
// exclusively for writing. --keys lists a tag's keys in index order (record number, key).
// --check walks every tag and reports, with page offsets, keys out of order, records with a
// missing, extra or wrong key, broken sibling chains and interior entries that are not the
// last key of their child; it exits with 3 when it found anything. Character data is shown as
// stored (Windows-1252); memo values are shown in full, date-times as yyyymmddhhmmss.
// --case gives the installation's letter-case rule of UPPER()/LOWER() (ASCII when absent);
// --tags shows, per tag keyed on them, the rule its keys are computed with and whether the
// keys themselves showed it or the setting decided.
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

#include "platform/clock.h"
#include "platform/file_system.h"
#include "xbase/area/area_index.h"
#include "xbase/cdx/cdx_cursor.h"
#include "xbase/core/number_format.h"
#include "xbase/core/runtime_error.h"
#include "xbase/dbf/dbf_table.h"

namespace {

using morvento::xbase::AreaIndex;
using morvento::xbase::CdxLockKind;
using morvento::xbase::DbfTable;
using morvento::xbase::Value;

std::string Show(const Value& value) {
  switch (value.type()) {
    case Value::Type::kNil:
      return "NIL";
    case Value::Type::kCharacter:
      return value.text();
    case Value::Type::kNumeric: {
      const auto& n = value.numeric();
      return morvento::xbase::FormatNumber(n.value, n.width < 0 ? 20 : n.width,
                                           n.decimals < 0 ? 0 : n.decimals);
    }
    case Value::Type::kDate:
      return value.date().empty() ? "        " : morvento::xbase::Dtos(value.date());
    case Value::Type::kLogical:
      return value.logical() ? ".T." : ".F.";
    default:
      return "?";
  }
}

void PrintHeader(const DbfTable& table) {
  const auto& h = table.header();
  std::printf("file        %s\n", table.path().c_str());
  std::printf("version     0x%02X\n", h.version);
  std::printf("updated     %04d-%02d-%02d\n", h.update_year, h.update_month, h.update_day);
  std::printf("records     %u\n", h.record_count);
  std::printf("header      %u bytes\n", h.header_length);
  std::printf("record      %u bytes\n", h.record_length);
  std::printf("flags       0x%02X\n", h.flags);
  std::printf("code page   0x%02X\n", h.code_page);
  std::printf("memo file   %s\n", table.has_memo_file() ? "yes" : "no");
}

void PrintFields(const DbfTable& table) {
  std::printf("%-3s %-10s %-4s %5s %4s %6s %5s\n", "#", "name", "type", "len", "dec", "offset",
              "flags");
  int n = 0;
  for (const auto& f : table.fields()) {
    std::printf("%-3d %-10s %-4c %5u %4u %6u  0x%02X\n", ++n, f.name.c_str(), f.type, f.length,
                f.decimals, f.offset, f.flags);
  }
}

void PrintRecords(DbfTable& table, std::uint32_t first, std::uint32_t count) {
  std::vector<std::uint8_t> record(table.record_length());
  const std::uint32_t total = table.RefreshRecordCount();
  for (std::uint32_t n = first; n <= total && n - first < count; ++n) {
    table.ReadRecord(n, record);
    std::printf("%u%s", n, record[0] == '*' ? " *" : "  ");
    for (std::size_t i = 0; i < table.fields().size(); ++i) {
      if (table.fields()[i].is_system()) continue;
      std::printf(" | %s", Show(table.GetValue(record, i)).c_str());
    }
    std::printf("\n");
  }
}

int Usage() {
  std::fprintf(stderr,
               "usage: morvento-table [--header] [--fields] [--records[=FIRST[,COUNT]]] "
               "[--tags] [--keys=TAG] [--check] [--reindex] [--case=ASCII|ANSI] FILE\n");
  return 2;
}

std::unique_ptr<AreaIndex> OpenProductionIndex(DbfTable& table,
                                               morvento::xbase::LetterCase letter_case) {
  const auto path = morvento::xbase::FindProductionIndex(table);
  if (!path) {
    throw morvento::xbase::RuntimeError("Table has no production index", "DBFCDX", table.path());
  }
  AreaIndex::Binding binding{table, "TABLE", nullptr, letter_case};
  binding.log = [](std::string_view line) {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
  };
  return AreaIndex::Open(std::move(binding), *path);
}

const char* KeyTypeName(morvento::xbase::CdxKeyType type) {
  switch (type) {
    case morvento::xbase::CdxKeyType::kCharacter:
      return "character";
    case morvento::xbase::CdxKeyType::kNumeric:
      return "numeric";
    case morvento::xbase::CdxKeyType::kDate:
      return "date";
    case morvento::xbase::CdxKeyType::kInteger:
      return "integer";
    case morvento::xbase::CdxKeyType::kLogical:
      return "logical";
  }
  return "?";
}

void PrintTags(AreaIndex& index) {
  auto access = index.Lock(CdxLockKind::kRead);
  std::printf("index       %s\n", index.path().c_str());
  for (const std::string& name : index.TagNames()) {
    const auto& tag = *index.FindTag(name);
    const auto& h = tag.header();
    std::string letter_case;
    try {
      letter_case = morvento::xbase::DescribeLetterCase(index.Keys(tag).letter_case());
    } catch (const morvento::xbase::RuntimeError&) {
      letter_case = "?";  // expressions we cannot evaluate
    }
    std::printf("%-10s %-9s %3u %s%s%s%s%s  case %s\n", name.c_str(), KeyTypeName(tag.key_type()),
                h.key_length(), h.key_expression().c_str(),
                h.for_expression().empty() ? "" : "  FOR ", h.for_expression().c_str(),
                h.descending() ? "  DESCENDING" : "", h.unique() ? "  UNIQUE" : "",
                letter_case.c_str());
  }
}

int PrintKeys(AreaIndex& index, const std::string& name) {
  auto access = index.Lock(CdxLockKind::kRead);
  auto* tag = index.FindTag(name);
  if (tag == nullptr) {
    std::fprintf(stderr, "morvento-table: no tag %s\n", name.c_str());
    return 1;
  }
  morvento::xbase::CdxCursor cursor(index.index(), *tag);
  for (bool on = cursor.GoTop(); on; on = cursor.Skip(true)) {
    std::printf(
        "%u\t%s\n", cursor.record(),
        morvento::xbase::DescribeKey(cursor.key(), tag->key_type(), tag->header().nullable())
            .c_str());
  }
  return 0;
}

int Check(AreaIndex& index) {
  int findings = 0;
  for (const std::string& name : index.ListTags()) {
    const auto found = index.Verify(name);
    for (const auto& finding : found) {
      std::printf("page %u: %s\n", finding.offset, finding.what.c_str());
    }
    std::printf("%-10s %s\n", name.c_str(), found.empty() ? "ok" : "DAMAGED");
    findings += static_cast<int>(found.size());
  }
  return findings == 0 ? 0 : 3;
}

}  // namespace

int main(int argc, char** argv) {
  bool header = false, fields = false, records = false;
  bool tags = false, check = false, reindex = false;
  std::string keys_of;
  auto letter_case = morvento::xbase::LetterCase::kAscii;
  std::uint32_t first = 1, count = UINT32_MAX;
  std::string path;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--header") {
      header = true;
    } else if (arg == "--fields") {
      fields = true;
    } else if (arg.rfind("--records", 0) == 0) {
      records = true;
      if (arg.size() > 10 && arg[9] == '=') {
        unsigned long a = 1, b = UINT32_MAX;
        const int got = std::sscanf(arg.c_str() + 10, "%lu,%lu", &a, &b);
        if (got < 1 || a == 0) return Usage();
        first = static_cast<std::uint32_t>(a);
        if (got == 2) count = static_cast<std::uint32_t>(b);
      }
    } else if (arg == "--tags") {
      tags = true;
    } else if (arg.rfind("--keys=", 0) == 0 && arg.size() > 7) {
      keys_of = arg.substr(7);
    } else if (arg == "--check") {
      check = true;
    } else if (arg == "--reindex") {
      reindex = true;
    } else if (arg.rfind("--case=", 0) == 0) {
      const auto rule = morvento::xbase::ParseLetterCase(arg.substr(7));
      if (!rule) return Usage();
      letter_case = *rule;
    } else if (!arg.empty() && arg[0] == '-') {
      return Usage();
    } else if (path.empty()) {
      path = arg;
    } else {
      return Usage();
    }
  }
  if (path.empty()) return Usage();
  const bool index_wanted = tags || check || reindex || !keys_of.empty();
  if (!header && !fields && !records && !index_wanted) header = fields = records = true;
  try {
    morvento::platform::PosixFileSystem fs;
    morvento::platform::SystemClock clock;
    auto table = DbfTable::Open(
        {fs, clock}, path,
        reindex ? morvento::xbase::ShareMode::kExclusive : morvento::xbase::ShareMode::kShared,
        !reindex);
    if (table == nullptr) {
      std::fprintf(stderr, "%s: %s by another process\n", path.c_str(),
                   reindex ? "in use" : "opened exclusively");
      return 1;
    }
    if (header) PrintHeader(*table);
    if (fields) PrintFields(*table);
    if (records) PrintRecords(*table, first, count);
    if (!index_wanted) return 0;
    auto index = OpenProductionIndex(*table, letter_case);
    if (reindex) {
      index->Reindex();
      std::printf("rebuilt     %s\n", index->path().c_str());
    }
    if (tags) PrintTags(*index);
    if (!keys_of.empty() && PrintKeys(*index, keys_of) != 0) return 1;
    if (check) return Check(*index);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "morvento-table: %s\n", e.what());
    return 1;
  }
  return 0;
}
