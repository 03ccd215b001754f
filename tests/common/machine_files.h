// The machine's own file system, for test set-up code that writes fixtures and settings files
// as an installation has them. One shared instance: it holds no state of its own.
#ifndef MORVENTO_TESTS_COMMON_MACHINE_FILES_H_
#define MORVENTO_TESTS_COMMON_MACHINE_FILES_H_

#include "platform/file_system.h"

namespace morvento::testing {

inline platform::FileSystem& MachineFiles() {
  static platform::NativeFileSystem fs;
  return fs;
}

}  // namespace morvento::testing

#endif  // MORVENTO_TESTS_COMMON_MACHINE_FILES_H_
