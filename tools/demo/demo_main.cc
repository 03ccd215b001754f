// morvento-demo DIR: writes a complete demo installation into DIR (created when missing):
// CLAVE.CFG, and the business tables below DIR/datos.
#include <cstdio>
#include <exception>
#include <string>

#include "demo_data.h"
#include "demo_writer.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/working_folder.h"

int main(int argc, char** argv) {
  using namespace morvento;
  if (argc != 2) {
    std::fprintf(stderr, "usage: morvento-demo DIR\n");
    return 2;
  }
  try {
    std::string folder = platform::AbsolutePath(argv[1]);
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    platform::PosixFileSystem fs;
    // The tables' last-update date is the last day of the history, so two runs give the
    // same bytes.
    const platform::FixedClock clock(platform::CivilTime{2026, 3, 31, 18, 0, 0});
    const demo::DemoTarget target{folder, fs, clock};
    demo::WriteInstallation(target, demo::GenerateDemoRows(demo::DataFolder(folder)));
    std::printf("demo installation written to %s\n", folder.c_str());
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "morvento-demo: %s\n", e.what());
    return 1;
  }
}
