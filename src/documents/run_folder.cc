#include "documents/run_folder.h"

#include <algorithm>

#include "platform/platform_error.h"

namespace morvento::documents {

namespace {

constexpr std::string_view kFolderPrefix = "doc-";
constexpr std::string_view kFallbackName = "documento";
// How many numbered variants of a taken name are tried before giving up.
constexpr int kMaxVariants = 100;

std::string Variant(std::string_view name, int number) {
  if (number == 1) return std::string(name);
  const std::size_t dot = name.rfind('.');
  const std::string suffix = "-" + std::to_string(number);
  if (dot == std::string_view::npos || dot == 0) return std::string(name) + suffix;
  return std::string(name.substr(0, dot)) + suffix + std::string(name.substr(dot));
}

}  // namespace

std::string SafeFileName(std::string_view name) {
  std::string safe(name);
  for (char& c : safe) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\' || c == ':' || byte < 0x20 || byte == 0x7F) c = '_';
  }
  if (safe.empty() || safe == "." || safe == "..") return std::string(kFallbackName);
  return safe;
}

RunFolder::RunFolder(platform::FileSystem& fs, const std::string& parent) : fs_(fs) {
  fs_.CreateDirectory(parent);
  path_ = fs_.CreatePrivateFolder(parent, kFolderPrefix);
}

RunFolder::~RunFolder() {
  for (const std::string& file : created_) {
    try {
      fs_.Remove(file);
    } catch (const std::exception&) {
      // A file that cannot be removed stays; the folder then stays too.
    }
  }
  try {
    fs_.RemoveEmptyFolder(path_);
  } catch (const std::exception&) {
    // A folder that cannot go stays behind, as one that still holds a file does.
  }
}

std::string RunFolder::NewFile(std::string_view name) {
  const std::string safe = SafeFileName(name);
  for (int number = 1; number <= kMaxVariants; ++number) {
    const std::string candidate = path_ + "/" + Variant(safe, number);
    if (fs_.Exists(candidate)) continue;
    fs_.Open(candidate, platform::OpenMode::kCreateNew);  // raises when another got there first
    created_.push_back(candidate);
    return candidate;
  }
  throw platform::PlatformError("create", path_ + "/" + safe, 0, "no free variant of the name");
}

void RunFolder::Discard(const std::string& path) {
  auto it = std::find(created_.begin(), created_.end(), path);
  if (it == created_.end()) return;
  fs_.Remove(path);
  created_.erase(it);
}

}  // namespace morvento::documents
