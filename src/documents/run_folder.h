// RunFolder: where one run writes the documents it answers with, and their pictures.
//
// Invariants kept:
//   1. The folder is new and private to the run (FileSystem::CreatePrivateFolder inside GTemp of
//      the working folder): never the business's own PDF folder, never shared with another run.
//   2. Every file in it is created exclusively by NewFile before anyone writes to it, so a run
//      never writes over a file it did not create.
//   3. The destructor removes exactly the files NewFile handed out, then the folder if it is
//      empty; nothing else is ever deleted.
// The name a document is known by (the "nominal" name of the answer) is kept apart from its
// path here, which only the run sees.
#ifndef MORVENTO_DOCUMENTS_RUN_FOLDER_H_
#define MORVENTO_DOCUMENTS_RUN_FOLDER_H_

#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace morvento::documents {

// A document made by a run: the name the answer gives it, and where the run wrote it.
struct ProducedDocument {
  std::string nominal_name;
  std::string path;
};

// A file name built from table values, made safe as one name inside a folder: path separators,
// control characters and ':' become '_'; an empty name, "." or ".." becomes "documento".
std::string SafeFileName(std::string_view name);

class RunFolder {
 public:
  // Creates the private folder inside `parent`, which is created when missing. Raises
  // PlatformError when either cannot be made.
  RunFolder(platform::FileSystem& fs, const std::string& parent);
  ~RunFolder();
  RunFolder(const RunFolder&) = delete;
  RunFolder& operator=(const RunFolder&) = delete;

  // Creates an empty file named after `name` (made safe; "-2", "-3" ... before the extension
  // when the name is taken) and answers its path. Raises PlatformError when it cannot.
  std::string NewFile(std::string_view name);
  // Removes one file handed out by NewFile now (it is not removed a second time).
  void Discard(const std::string& path);

  const std::string& path() const { return path_; }

 private:
  platform::FileSystem& fs_;
  std::string path_;
  std::vector<std::string> created_;
};

}  // namespace morvento::documents

#endif  // MORVENTO_DOCUMENTS_RUN_FOLDER_H_
