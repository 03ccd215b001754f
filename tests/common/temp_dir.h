// A fresh temporary folder per test (a new folder of a random name below $TMPDIR, else the
// system's temporary folder), removed with everything in it at the end, so that tests run in
// parallel never share a path.
#ifndef MORVENTO_TESTS_COMMON_TEMP_DIR_H_
#define MORVENTO_TESTS_COMMON_TEMP_DIR_H_

#include <string>

namespace morvento::testing {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

}  // namespace morvento::testing

#endif  // MORVENTO_TESTS_COMMON_TEMP_DIR_H_
