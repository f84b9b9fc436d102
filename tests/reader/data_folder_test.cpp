/*
 * Checks how the reader picks its data folder and reads its command line. ChooseDataFolder
 * receives the program's folder, an optional --dados value, an optional environment value and a
 * personal folder. The table cases fix its order of priority using empty marker files under a
 * temporary prefix. Further tests cover InstalledDataFolder, ParseCommandLine and the usage text.
 */
#include "data_folder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "temp_dir.h"

namespace qv::reader {
namespace {

// A program in PREFIX/bin/, with a data folder beside it, an installed one, both or neither.
struct LookupCase {
  const char* name;
  // beside and installed write Codigos.ini into bin/dados/ and share/quorvela/dados/ under the
  // prefix.
  bool beside;
  bool installed;
  std::optional<std::string> commandLine;  // "@" stands for the prefix
  std::optional<std::string> environment;
  // Compared with the prefix plus this value, so every expected folder ends in a slash.
  std::string expected;  // relative to the prefix
  // The person's own copy in "pessoal/dados/": 0 none, 1 with a catalogue, 2 an empty folder.
  int personal = 0;
};

class DataFolderLookup : public testing::TestWithParam<LookupCase> {};

// Replaces a leading '@' with the temporary prefix, and passes a missing, empty or other value
// through. For example, "@linha" under "/tmp/p/" becomes "/tmp/p/linha", while the empty
// environment value stays empty.
std::optional<std::string> InPrefix(const std::optional<std::string>& folder, const std::string& prefix) {
  if (!folder || folder->empty() || folder->front() != '@') return folder;
  return prefix + folder->substr(1);
}

TEST_P(DataFolderLookup, TakesTheFirstFolderInOrder) {
  const LookupCase& c = GetParam();
  test::TempDir prefix;
  // Only empty files are written. A folder counts through its Codigos.ini, as the personal case
  // holding only leiame.txt shows.
  prefix.Write("bin/quorvela", "");
  if (c.beside) prefix.Write("bin/dados/Codigos.ini", "");
  if (c.installed) prefix.Write("share/quorvela/dados/Codigos.ini", "");
  if (c.personal == 1) prefix.Write("pessoal/dados/Codigos.ini", "");
  if (c.personal == 2) prefix.Write("pessoal/dados/leiame.txt", "");
  // A personal value of 0 passes an empty path, meaning no personal copy.
  const std::string chosen =
      ChooseDataFolder(prefix.Path() + "bin/", InPrefix(c.commandLine, prefix.Path()),
                       InPrefix(c.environment, prefix.Path()), c.personal != 0 ? prefix.Path() + "pessoal/dados" : "");
  EXPECT_EQ(chosen, prefix.Path() + c.expected);
}

// The cases fix this order: command line, then environment, then a personal copy with a catalogue,
// then the folder beside the program, then the installed one. A command-line folder is taken even
// when it does not exist, and an empty environment counts as none. When nothing is found, the
// folder beside the program is still named.
INSTANTIATE_TEST_SUITE_P(
    Cases, DataFolderLookup,
    testing::Values(
        LookupCase{"BesideTheProgram", true, true, std::nullopt, std::nullopt, "bin/dados/"},
        LookupCase{"Installed", false, true, std::nullopt, std::nullopt, "share/quorvela/dados/"},
        LookupCase{"NeitherNamesTheFolderBeside", false, false, std::nullopt, std::nullopt, "bin/dados/"},
        LookupCase{"CommandLine", true, true, "@meus-codigos", std::nullopt, "meus-codigos/"},
        LookupCase{"CommandLineThatDoesNotExist", true, true, "@nao-existe/", std::nullopt, "nao-existe/"},
        LookupCase{"CommandLineOverEnvironment", true, true, "@linha", "@ambiente", "linha/"},
        LookupCase{"Environment", true, true, std::nullopt, "@ambiente/", "ambiente/"},
        LookupCase{"PersonalCopyBeforeTheBundled", true, true, std::nullopt, std::nullopt, "pessoal/dados/", 1},
        LookupCase{"PersonalFolderWithoutCatalogue", false, true, std::nullopt, std::nullopt, "share/quorvela/dados/",
                   2},
        LookupCase{"EnvironmentBeforeThePersonalCopy", true, true, std::nullopt, "@ambiente/", "ambiente/", 1},
        LookupCase{"EmptyEnvironmentIsNone", false, true, std::nullopt, "", "share/quorvela/dados/"}),
    [](const testing::TestParamInfo<LookupCase>& info) { return std::string(info.param.name); });

TEST(DataFolder, InstalledFolderHasNoDotDot) {
  // The share folder is worked out from the parent of bin/, so the path holds no '..'.
  EXPECT_EQ(InstalledDataFolder("/usr/bin/"), "/usr/share/quorvela/dados/");
  EXPECT_EQ(InstalledDataFolder("/opt/quorvela/bin/"), "/opt/quorvela/share/quorvela/dados/");
}

struct ParseCase {
  const char* name;
  std::vector<std::string> arguments;
  bool help;
  bool version;
  std::optional<std::string> dados;
  bool error;
};

class ReaderCommandLine : public testing::TestWithParam<ParseCase> {};

// A non-empty error string is the failure signal, and it is printed when the expectation fails.
TEST_P(ReaderCommandLine, Reads) {
  const ParseCase& c = GetParam();
  const CommandLine command = ParseCommandLine(c.arguments);
  EXPECT_EQ(command.help, c.help);
  EXPECT_EQ(command.version, c.version);
  EXPECT_EQ(command.dados, c.dados);
  EXPECT_EQ(!command.error.empty(), c.error) << command.error;
}

// --dados takes the next argument whatever it looks like, so "--help" becomes the folder and help
// stays off. --dados with no argument, or with nothing after '=', is an error, and so are unknown
// options and bare words.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReaderCommandLine,
    testing::Values(ParseCase{"Nothing", {}, false, false, std::nullopt, false},
                    ParseCase{"DadosAndFolder", {"--dados", "/x/y"}, false, false, "/x/y", false},
                    ParseCase{"DadosEquals", {"--dados=/x/y"}, false, false, "/x/y", false},
                    ParseCase{"DadosNamedLikeAnOption", {"--dados", "--help"}, false, false, "--help", false},
                    ParseCase{"DadosWithoutFolder", {"--dados"}, false, false, std::nullopt, true},
                    ParseCase{"DadosEqualsNothing", {"--dados="}, false, false, "", true},
                    ParseCase{"Help", {"--help"}, true, false, std::nullopt, false},
                    ParseCase{"ShortHelp", {"-h"}, true, false, std::nullopt, false},
                    ParseCase{"Version", {"--version"}, false, true, std::nullopt, false},
                    ParseCase{"Unknown", {"--cor"}, false, false, std::nullopt, true},
                    ParseCase{"StrayWord", {"dados"}, false, false, std::nullopt, true}),
    [](const testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

// The usage text must name the option, the environment variable and the installed folder relative
// to the program.
TEST(DataFolder, HelpNamesTheOptionAndTheVariable) {
  const std::string usage = UsageText();
  EXPECT_NE(usage.find("--dados PASTA"), std::string::npos);
  EXPECT_NE(usage.find("QUORVELA_DADOS"), std::string::npos);
  EXPECT_NE(usage.find("../share/quorvela/dados/"), std::string::npos);
}

}  // namespace
}  // namespace qv::reader
