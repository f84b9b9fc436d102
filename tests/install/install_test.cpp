/*
 * Installs the build into a temporary prefix once for the whole suite, then checks what lands
 * there. It checks the executables, the desktop entry, metainfo, icons, man pages and docs. It
 * also checks that the bundled data codes match those the build put beside the programs, that the
 * installed tool lists the same codes as the built one, and that the reader finds the installed
 * data from its bin folder. Every test reads the shared install result and the prefix.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "data_folder.h"
#include "run_program.h"
#include "temp_dir.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// `cmake --install` of this build into a fresh prefix, once for every test here.
class Installed : public ::testing::Test {
 protected:
  // Static pointers keep the prefix and the install result alive across all tests. They are
  // created here and deleted in TearDownTestSuite.
  static void SetUpTestSuite() {
    prefix_ = new test::TempDir();
    install_ = new test::ProgramRun(
        test::RunProgram(QV_CMAKE_COMMAND, {"--install", QV_BUILD_DIR, "--prefix", prefix_->Path()}));
  }
  static void TearDownTestSuite() {
    delete install_;
    delete prefix_;
  }
  // Each test stops early and prints the install's output if the install failed.
  void SetUp() override { ASSERT_EQ(install_->status, 0) << install_->out << install_->err; }

  static std::string Path(const std::string& relative) { return prefix_->Path() + relative; }
  static std::string Read(const std::string& relative) {
    std::ifstream file(Path(relative), std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  }

  static test::TempDir* prefix_;
  static test::ProgramRun* install_;
};

test::TempDir* Installed::prefix_ = nullptr;
test::ProgramRun* Installed::install_ = nullptr;

// Requires a regular file with the execute bit set for others.
bool Executable(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && (status.st_mode & S_IXOTH) != 0;
}

// Keeps only regular files, as paths relative to folder, so directories are ignored and the set
// comparison ignores order.
std::set<std::string> FilesUnder(const fs::path& folder) {
  std::set<std::string> files;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) files.insert(fs::relative(entry.path(), folder).string());
  }
  return files;
}

TEST_F(Installed, LaysOutTheProgramsAndTheirDesktopFiles) {
  EXPECT_TRUE(Executable(Path("bin/quorvela")));
  EXPECT_TRUE(Executable(Path("bin/quorvela-dados")));
  for (const char* file :
       {"share/applications/quorvela.desktop", "share/metainfo/org.example.quorvela.metainfo.xml",
        "share/icons/hicolor/scalable/apps/quorvela.svg", "share/man/man1/quorvela.1.gz",
        "share/man/man1/quorvela-dados.1.gz", "share/doc/quorvela/copyright", "share/doc/quorvela/changelog.gz"}) {
    EXPECT_TRUE(fs::is_regular_file(Path(file))) << file;
  }
  for (const char* size : {"16x16", "22x22", "24x24", "32x32", "48x48", "64x64", "128x128", "256x256"}) {
    EXPECT_TRUE(fs::is_regular_file(Path("share/icons/hicolor/" + std::string(size) + "/apps/quorvela.png"))) << size;
  }
  const std::string desktop = Read("share/applications/quorvela.desktop");
  EXPECT_NE(desktop.find("\nExec=quorvela\n"), std::string::npos);
  EXPECT_NE(desktop.find("\nIcon=quorvela\n"), std::string::npos);
  EXPECT_NE(Read("share/metainfo/org.example.quorvela.metainfo.xml").find("quorvela.desktop"), std::string::npos);
}

TEST_F(Installed, TheBundledCodesAreThoseTheBuildPutBesideThePrograms) {
  const std::set<std::string> built = FilesUnder(fs::path(QV_BIN_DIR) / "dados");
  ASSERT_FALSE(built.empty());
  EXPECT_EQ(FilesUnder(Path("share/quorvela/dados")), built);
}

TEST_F(Installed, TheInstalledToolListsTheBundledCodes) {
  const test::ProgramRun installed =
      test::RunProgram(Path("bin/quorvela-dados"), {"codigos", Path("share/quorvela/dados")});
  const test::ProgramRun built = test::RunQuorvelaDados({"codigos", std::string(QV_BIN_DIR) + "/dados"});
  EXPECT_EQ(installed.status, 0) << installed.err;
  EXPECT_FALSE(installed.out.empty());
  // The installed tool must print exactly what the built tool prints for the built data folder.
  EXPECT_EQ(installed.out, built.out);
}

TEST_F(Installed, TheReaderFindsTheInstalledCodesFromItsFolder) {
  // Given only the bin folder, with no other hint, the reader must resolve the prefix's share data
  // folder.
  EXPECT_EQ(reader::ChooseDataFolder(Path("bin/"), std::nullopt, std::nullopt), Path("share/quorvela/dados/"));
}

}  // namespace
}  // namespace qv
