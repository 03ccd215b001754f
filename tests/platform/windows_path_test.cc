/*
 * Tests the resolution of drive-letter paths to real files below the folder mapped to that drive,
 * and the reading of drive maps. The fixture builds a small tree in a temporary folder and maps
 * drive f to its "datos" folder.
 */
#include "platform/windows_path.h"

#include <gtest/gtest.h>

#include "common/temp_dir.h"
#include "platform/platform_error.h"

namespace morvento::platform {
namespace {

class WindowsPathTest : public ::testing::Test {
 protected:
  // Two of the files differ from the names the cases write only in letter case, and one name holds
  // a non-ASCII byte. The drive is mapped with a lowercase letter while the cases write "F:".
  void SetUp() override {
    fs_.CreateDirectory(dir_.File("datos"));
    fs_.CreateDirectory(dir_.File("datos/Ventas"));
    fs_.Open(dir_.File("datos/Ventas/renped.dbf"), OpenMode::kCreateNew);
    fs_.Open(dir_.File("datos/Ventas/ACCI\xD3N.DBF"), OpenMode::kCreateNew);
    drives_.Set('f', dir_.File("datos"));
  }
  testing::TempDir dir_;
  PosixFileSystem fs_;
  DriveMap drives_;
};

TEST_F(WindowsPathTest, ResolvesEachComponentWithoutRegardToCase) {
  const std::string base = dir_.File("datos");
  struct Case {
    std::string written;
    std::string expected;
  };
  // ".." is kept as written rather than collapsed. Forward slashes and a doubled separator are
  // accepted, and the doubled one is dropped.
  const Case cases[] = {
      {"F:\\..\\datos\\VENTAS\\REnPed.DBF", base + "/../datos/Ventas/renped.dbf"},
      {"f:\\ventas\\renped.dbf", base + "/Ventas/renped.dbf"},
      {"F:/Ventas//RENPED.dbf", base + "/Ventas/renped.dbf"},
      // A missing file keeps its written name, so it can be created there.
      {"F:\\ventas\\Nueva.dbf", base + "/Ventas/Nueva.dbf"},
      {"F:\\NoHay\\ventas", base + "/NoHay/ventas"},
      // Windows-1252 Latin letters fold too ("acción" against "ACCIÓN").
      {"F:\\Ventas\\acci\xF3n.dbf", base + "/Ventas/ACCI\xD3N.DBF"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ResolveWindowsPath(fs_, c.written, drives_), c.expected) << c.written;
  }
}

TEST_F(WindowsPathTest, UnmappedDriveIsAnError) {
  EXPECT_THROW(ResolveWindowsPath(fs_, "G:\\DATOS", drives_), PlatformError);
}

// Only keys under [drives] count: F under [General] and G under [Other] are ignored. Drive letters
// match in either case, a colon after the letter is allowed, ";" lines are skipped, and "
// /srv/datos/ " loses its blanks and trailing slash.
TEST(DriveMapTest, ReadsOnlyTheDrivesSection) {
  const DriveMap map = DriveMap::FromIniText(
      "[General]\r\nF=/wrong\r\n[drives]\r\n; comment\r\nf = /srv/datos/ \r\nH:=/srv/h\r\n"
      "[Other]\r\nG=/srv/g\r\n");
  EXPECT_EQ(map.Folder('F'), "/srv/datos");
  EXPECT_EQ(map.Folder('h'), "/srv/h");
  EXPECT_FALSE(map.Folder('G'));
}

// A missing INI file gives an empty map, not an error.
TEST_F(WindowsPathTest, DriveMapFromAMissingFileIsEmpty) {
  EXPECT_FALSE(DriveMap::FromIniFile(fs_, dir_.File("Borvel.Ini")).Folder('F'));
}

}  // namespace
}  // namespace morvento::platform
