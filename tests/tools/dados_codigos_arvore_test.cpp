// Runs the built quorvela-dados on small data folders made for each case.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_program.h"
#include "temp_dir.h"

namespace {

using Result = qv::test::ProgramRun;

Result RunTool(const std::vector<std::string>& args) { return qv::test::RunQuorvelaDados(args); }

// Writes the four files a code needs, .idx, .hdr, .dat and .prc, each with the least content; the
// caller supplies the index.
void WriteCode(const qv::test::TempDir& dir, const std::string& base, const std::string& index) {
  dir.Write("dados/" + base + ".idx", index);
  dir.Write("dados/" + base + ".hdr", "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\r\n");
  dir.Write("dados/" + base + ".dat", "[1\r\ntexto\\par\r\n");
  dir.Write("dados/" + base + ".prc", "[1\r\ntexto\r\n");
}

// The catalogue names three codes but "falta" has no files, so only a and c are listed, and
// name1's single-byte letter comes out in UTF-8.
TEST(DadosCodigos, ListsUsableCodesAsUtf8) {
  const qv::test::TempDir dir;
  dir.Write("dados/Codigos.ini",
            "[codigos]\r\nnome1=C\xf3"
            "digo A\r\narquivo1=a\r\nnome2=Falta\r\narquivo2=falta\r\n"
            "nome3=Terceiro\r\narquivo3=c\r\n");
  WriteCode(dir, "a", "[indice]\r\n1=x\r\n");
  WriteCode(dir, "c", "[indice]\r\n1=x\r\n");
  // The folder is accepted with and without a trailing slash.
  for (const std::string& folder : {dir.Path() + "dados", dir.Path() + "dados/"}) {
    const Result result = RunTool({"codigos", folder});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out,
              "C\xc3\xb3"
              "digo A\ta\nTerceiro\tc\n");
  }
}

TEST(DadosCodigos, AccentsInTheFolderAndInTheFileNames) {
  // A user's folder such as C:\Usuários\José on Windows; the catalogue names its files in
  // Windows-1252, the file system in UTF-8.
  const qv::test::TempDir dir;
  const std::string folder = "Usu\xc3\xa1rios/Jos\xc3\xa9/dados";
  dir.Write(folder + "/Codigos.ini", "[codigos]\r\nnome1=A\xe7\xe3o\r\narquivo1=a\xe7\xe3o\r\n");
  for (const char* extension : {".idx", ".hdr", ".dat", ".prc"}) {
    // Only the .idx gets real content; the others need only exist.
    dir.Write(folder + "/a\xc3\xa7\xc3\xa3o" + extension,
              std::string(extension) == ".idx" ? "[indice]\r\n1=Um\r\n" : "[1\r\n");
  }
  const Result codes = RunTool({"codigos", dir.Path() + folder});
  EXPECT_EQ(codes.status, 0) << codes.err;
  EXPECT_EQ(codes.out, "A\xc3\xa7\xc3\xa3o\ta\xc3\xa7\xc3\xa3o\n");
  const Result tree = RunTool({"arvore", dir.Path() + folder, "a\xc3\xa7\xc3\xa3o"});
  EXPECT_EQ(tree.status, 0) << tree.err;
  EXPECT_EQ(tree.out, "1\tUm\n");
}

// QV_CF2020_DIR names a real data folder given by the build.
TEST(DadosCodigos, ARealDataSetIsListed) {
  const Result result = RunTool({"codigos", QV_CF2020_DIR});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.out.find("\tconstituicao\n"), std::string::npos) << result.out;
}

// name becomes the test's name through the generator below.
struct StatusCase {
  const char* name;
  std::vector<std::string> args;  // "@" stands for a data folder without usable code
  int status;
};

class DadosStatus : public testing::TestWithParam<StatusCase> {};

// The folder's one code "a" has only its .idx, so it is not usable, and "arquivo" is a file to
// pass where a folder is expected.
TEST_P(DadosStatus, ExitStatusTellsWhatWentWrong) {
  const qv::test::TempDir dir;
  dir.Write("dados/Codigos.ini", "[codigos]\r\nnome1=A\r\narquivo1=a\r\n");
  dir.Write("dados/a.idx", "[indice]\r\n1=x\r\n");
  dir.Write("dados/arquivo", "x");
  std::vector<std::string> args = GetParam().args;
  for (std::string& arg : args) {
    // "@" is replaced by the data folder and its suffix kept, e.g. "@/nao-existe" becomes
    // "<temp>/dados/nao-existe".
    if (arg.starts_with("@")) arg = dir.Path() + "dados" + arg.substr(1);
  }
  const Result result = RunTool(args);
  EXPECT_EQ(result.status, GetParam().status) << result.err;
  // The status 0 cases are the --help ones, which print usage on stdout.
  if (GetParam().status == 0) {
    EXPECT_NE(result.out.find("Uso: quorvela-dados"), std::string::npos);
  } else {
    EXPECT_EQ(result.out, "");
    EXPECT_FALSE(result.err.empty());
  }
}

// Status 2 marks usage errors, 1 problems with the data; the last case reaches the same files
// through "../dados/a" and is still refused.
INSTANTIATE_TEST_SUITE_P(Cases, DadosStatus,
                         testing::Values(StatusCase{"CodigosHelp", {"codigos", "--help"}, 0},
                                         StatusCase{"ArvoreHelp", {"arvore", "--help"}, 0},
                                         StatusCase{"CodigosWithoutFolder", {"codigos"}, 2},
                                         StatusCase{"CodigosTwoFolders", {"codigos", "@", "@"}, 2},
                                         StatusCase{"CodigosUnknownOption", {"codigos", "-x"}, 2},
                                         StatusCase{"ArvoreWithoutBase", {"arvore", "@"}, 2},
                                         StatusCase{"ArvoreTooMany", {"arvore", "@", "a", "b"}, 2},
                                         StatusCase{"CodigosMissingFolder", {"codigos", "@/nao-existe"}, 1},
                                         StatusCase{"CodigosFileForFolder", {"codigos", "@/arquivo"}, 1},
                                         StatusCase{"CodigosNoUsableCode", {"codigos", "@"}, 1},
                                         StatusCase{"ArvoreMissingFolder", {"arvore", "@/nao-existe", "a"}, 1},
                                         StatusCase{"ArvoreIncompleteCode", {"arvore", "@", "a"}, 1},
                                         StatusCase{"ArvoreUnknownCode", {"arvore", "@", "z"}, 1},
                                         StatusCase{"ArvoreBaseOutsideFolder", {"arvore", "@", "../dados/a"}, 1}),
                         [](const testing::TestParamInfo<StatusCase>& info) { return info.param.name; });

// The output is in tree order whatever the file's order: 2 comes first in the index but is printed
// after 1's subtree.
TEST(DadosArvore, ListsReachableTopicsInPreOrder) {
  const qv::test::TempDir dir;
  // 4-1 has no parent, 2-2 no elder sibling 2-1, and 1-4 follows the gap at 1-3: none is reachable.
  WriteCode(dir, "c",
            "[indice]\r\n2=Dois\r\n1-2=Um.Dois\r\n1=Um\r\n1-1=Um.Um\r\n1-1-1=Sec\xe7\xe3o\r\n2-2=Fora\r\n"
            "4-1=Fora\r\n1-3=\r\n1-4=Fora\r\n");
  const Result result = RunTool({"arvore", dir.Path() + "dados", "c"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "1\tUm\n1-1\tUm.Um\n1-1-1\tSec\xc3\xa7\xc3\xa3o\n1-2\tUm.Dois\n2\tDois\n");
}

// Builds a chain of 32 keys, where depth d has d components. The key with 31 components is still
// found as a child of the 30-component one, but nothing is looked for under it, so N32 is not
// listed.
TEST(DadosArvore, LooksForChildrenOnlyUnderKeysOfAtMost30Components) {
  const qv::test::TempDir dir;
  std::string index = "[indice]\r\n";
  std::string expected;
  std::string key = "1";
  for (int depth = 1; depth <= 32; ++depth) {
    index += key + "=N" + std::to_string(depth) + "\r\n";
    if (depth <= 31) expected += key + "\tN" + std::to_string(depth) + "\n";
    key += "-1";
  }
  WriteCode(dir, "c", index);
  const Result result = RunTool({"arvore", dir.Path() + "dados", "c"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, expected);
}

TEST(DadosArvore, ARealCodeHasADeepTree) {
  const Result result = RunTool({"arvore", QV_CF2020_DIR, "constituicao"});
  EXPECT_EQ(result.status, 0) << result.err;
  // rfind with position 0 matches only at the start, so the list must begin with these two topics.
  EXPECT_EQ(result.out.rfind("1\tPre\xC3\xA2mbulo\n2\tT\xC3\xADtulo I", 0), 0u);
  // A five-component key shows the tree's depth.
  EXPECT_NE(result.out.find("\n5-1-8-2-1\tArt. 60\n"), std::string::npos);
}

}  // namespace
