#include "common/index_dump.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace morvento::testing {
namespace {

constexpr const char* kIndexDump = "/usr/bin/index_dump";

// The folder of the reader's missing date module (tests/xbase/index_perl), found from the
// tests' data folder (tests/data), an absolute path whatever folder the tests run in.
std::string PerlLibrary() {
  const std::string data = MORVENTO_TESTDATA;
  return data.substr(0, data.rfind('/')) + "/xbase/index_perl";
}

std::string RTrimBlanks(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace

bool IndexDumpAvailable() { return ::access(kIndexDump, X_OK) == 0; }

std::optional<std::vector<DumpedEntry>> IndexDump(const std::string& path, const std::string& tag,
                                                  const std::string& type, std::string* error) {
  const std::string command = "PERL5LIB='" + PerlLibrary() + "' " + kIndexDump + " -type=" + type +
                              " '" + path + "' " + tag + " 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return std::nullopt;
  std::vector<DumpedEntry> entries;
  bool good = true;
  char* line = nullptr;
  size_t capacity = 0;
  ssize_t length = 0;
  while ((length = ::getline(&line, &capacity, pipe)) > 0) {
    // Keys may hold any byte, zero included: the record number is the last word.
    std::string text(line, static_cast<size_t>(length) - (line[length - 1] == '\n'));
    const size_t space = text.rfind(' ');
    const std::string number = space == std::string::npos ? "" : text.substr(space + 1);
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) {
      if (error != nullptr) *error += text + "\n";
      good = false;
      continue;
    }
    entries.push_back(
        {RTrimBlanks(text.substr(0, space)), static_cast<std::uint32_t>(std::stoul(number))});
  }
  std::free(line);
  if (::pclose(pipe) != 0) good = false;
  if (!good) return std::nullopt;
  return entries;
}

}  // namespace morvento::testing
