// RTF written by other programs (fixtures made with LibreOffice, pandoc and enscript), and
// what LibreOffice makes of the RTF we write.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#ifndef _WIN32
#include <signal.h>
#include <unistd.h>
#endif

#include "ansi.h"
#include "files.h"
#include "rich_text.h"
#include "run_program.h"
#include "system.h"
#include "temp_dir.h"

namespace qv::platform {
namespace {

RichText LoadFixture(const std::string& name) {
  RichText rich;
  EXPECT_TRUE(rich.LoadFromFile(std::string(QV_FIXTURES_DIR) + "/rtf/" + name));
  return rich;
}

// The format of the first run that holds `text` (given in UTF-8).
CharFormat FormatOf(const Document& document, const std::string& utf8) {
  const std::string text1252 = Utf8To1252(utf8).value_or("");
  for (const Paragraph& paragraph : document.paragraphs) {
    for (const Run& run : paragraph.runs) {
      std::string runText;
      for (char16_t unit : run.text) runText += unit < 0x100 ? static_cast<char>(unit) : '?';
      if (runText.find(text1252) != std::string::npos) return run.format;
    }
  }
  ADD_FAILURE() << "no run holds " << utf8;
  return {};
}

std::string Utf8Text(const RichText& rich) { return Utf8From1252(rich.Text()); }

constexpr FontStyles kBold{true, false, false, false};
constexpr FontStyles kItalic{false, true, false, false};

TEST(Interop, LibreOffice) {
  const RichText rich = LoadFixture("libreoffice.rtf");
  EXPECT_EQ(Utf8Text(rich),
            "Art. 1º Título centrado\r\n"
            "Texto com itálico, sublinhado, riscado e verde.\r\n"
            "À direita: ação, coração, €, “aspas” e ? grego.\r\n"
            "Parágrafo justificado\r\ncom quebra de linha.\r\n");
  const Document& document = rich.document();
  ASSERT_EQ(document.paragraphs.size(), 5u);
  EXPECT_EQ(document.paragraphs[0].format.alignment, Alignment::kCenter);
  EXPECT_EQ(document.paragraphs[0].format.spaceAfter, 283);
  EXPECT_EQ(document.paragraphs[2].format.alignment, Alignment::kRight);
  EXPECT_EQ(document.paragraphs[3].format.alignment, Alignment::kJustify);
  EXPECT_NE(document.paragraphs[2].runs[0].text.find(u"\u0394 grego"), std::u16string::npos);
  EXPECT_EQ(FormatOf(document, "Art. 1º").styles, kBold);
  EXPECT_EQ(FormatOf(document, " Título").styles, FontStyles{});
  EXPECT_EQ(FormatOf(document, "itálico").styles, kItalic);
  EXPECT_EQ(FormatOf(document, "sublinhado").styles, (FontStyles{false, false, true, false}));
  EXPECT_EQ(FormatOf(document, "riscado").styles, (FontStyles{false, false, false, true}));
  EXPECT_EQ(FormatOf(document, "verde").color, kGreen);
  EXPECT_FALSE(FormatOf(document, "Texto com").color.has_value());
  EXPECT_EQ(document.FontName(FormatOf(document, "Texto com")), "DejaVu Serif");
}

TEST(Interop, Pandoc) {
  const RichText rich = LoadFixture("pandoc.rtf");
  EXPECT_EQ(Utf8Text(rich),
            "Título\r\n"
            "Um parágrafo com negrito e itálico, ação e coração.\r\n"
            "Outro parágrafo: “aspas”, € e ?.\r\n");
  const Document& document = rich.document();
  EXPECT_EQ(FormatOf(document, "Título").styles, kBold);
  EXPECT_EQ(FormatOf(document, "Título").size, 36);
  EXPECT_EQ(document.FontName(FormatOf(document, "Título")), "Helvetica");
  EXPECT_EQ(FormatOf(document, "negrito").styles, kBold);
  EXPECT_EQ(FormatOf(document, "itálico").styles, kItalic);
  EXPECT_EQ(FormatOf(document, "Um parágrafo").styles, FontStyles{});
  EXPECT_EQ(document.paragraphs[1].format.spaceAfter, 180);
}

TEST(Interop, Enscript) {
  const RichText rich = LoadFixture("enscript.rtf");
  EXPECT_EQ(Utf8Text(rich), "/* Comentário: ação */\r\nint main(void) {\r\n\treturn 0;\r\n}\r\n");
  EXPECT_EQ(rich.LinesCount(), 4);
  EXPECT_EQ(rich.LinesStrings(2), "\treturn 0;");
  const Document& document = rich.document();
  EXPECT_EQ(FormatOf(document, "/* Coment").styles, kItalic);
  EXPECT_EQ(FormatOf(document, "/* Coment").color, (Rgb{178, 34, 34}));
  EXPECT_EQ(FormatOf(document, "int").styles, kBold);
  EXPECT_EQ(FormatOf(document, "int").color, (Rgb{34, 139, 34}));
  EXPECT_EQ(document.FontName(FormatOf(document, "int")), "Courier New");
}

// Runs a program and waits for it, its output dropped. True when it exits with 0 in time.
bool RunQuietly(const std::vector<std::string>& args) {
  const test::ProgramRun run = test::RunProgram(args.front(), {args.begin() + 1, args.end()});
  EXPECT_FALSE(run.timedOut) << args.front() << " ran out of time";
  return run.status == 0;
}

// A LibreOffice of the test's own system, or why there is none to use. On Windows only one
// installed for Windows counts: under Wine, the host's soffice is reachable through the Z: drive
// but is a program of another system that takes neither Windows paths nor its profile.
std::string FindSoffice(std::string& why) {
#ifdef _WIN32
  if (test::UnderWine()) {
    why = "under Wine there is no LibreOffice for Windows to use";
    return {};
  }
  for (const char* candidate :
       {"C:/Program Files/LibreOffice/program/soffice.exe", "C:/Program Files (x86)/LibreOffice/program/soffice.exe"}) {
    if (FileExists(candidate)) return candidate;
  }
#else
  for (const char* candidate : {"/usr/bin/soffice", "/usr/local/bin/soffice", "/usr/lib/libreoffice/program/soffice"}) {
    if (FileExists(candidate)) return candidate;
  }
#endif
  why = "LibreOffice (soffice) is not installed";
  return {};
}

// The URL of a local folder, as LibreOffice takes its profile's place.
std::string FileUrl(std::string path) {
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  return path.front() == '/' ? "file://" + path : "file:///" + path;
}

// What makes the LibreOffice test safe to run: a program that hangs, and a child it left
// behind, are ended when the time runs out.
TEST(Interop, AProgramOutOfTimeIsEndedWithItsChildren) {
#ifdef _WIN32
  GTEST_SKIP() << "the POSIX shell it starts is not there";
#else
  const test::ProgramRun run = test::RunProgram("/bin/sh", {"-c", "sleep 60 & echo $!; wait"}, {}, 1);
  EXPECT_TRUE(run.timedOut);
  EXPECT_EQ(run.status, -1);
  const pid_t child = static_cast<pid_t>(std::stol(run.out));
  bool gone = false;
  for (int i = 0; i < 200 && !gone; ++i) {
    // Ended, whether or not something has reaped it yet.
    const std::string stat = ReadWholeFile("/proc/" + std::to_string(child) + "/stat");
    gone = kill(child, 0) != 0 || stat.find(") Z") != std::string::npos;
    if (!gone) usleep(10'000);
  }
  EXPECT_TRUE(gone) << "the child " << child << " outlived its parent's time";
#endif
}

TEST(Interop, LibreOfficeReadsWhatWeWrite) {
  std::string why;
  const std::string soffice = FindSoffice(why);
  if (soffice.empty()) GTEST_SKIP() << why;

  RichText rich;
  rich.LoadFromString(
      "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 {\\b Art. 1\\'ba} A lei das leis:\\par "
      "{\\i a\\'e7\\'e3o} \\u916? \\'80 tab\\tab fim\\line segunda LEI\\par}");
  rich.SetSelStart(0);
  rich.SetSelLength(3);
  rich.SetSelStyle(FontStyles{true, false, false, false});
  const std::string text = rich.Text();
  for (std::size_t at = text.find("lei"); at != std::string::npos; at = text.find("lei", at + 3)) {
    rich.SetSelStart(static_cast<int>(at));
    rich.SetSelLength(3);
    rich.SetSelStyle(FontStyles{true, false, false, false});
    rich.SetSelColor(kGreen);
  }

  test::TempDir dir;
  ASSERT_TRUE(rich.SaveToFile(dir.Path() + "ours.rtf"));
  const std::string profile = "-env:UserInstallation=" + FileUrl(dir.Path() + "profile");
  ASSERT_TRUE(RunQuietly({soffice, profile, "--headless", "--convert-to", "txt:Text (encoded):UTF8", "--outdir",
                          dir.Path() + "txt", dir.Path() + "ours.rtf"}));
  std::string converted = dir.Read("txt/ours.txt");
  if (converted.rfind("\xEF\xBB\xBF", 0) == 0) converted.erase(0, 3);
  std::string expected = Utf8From1252(text);
  expected.replace(expected.find("\x3F"), 1, "\xCE\x94");  // the delta Text cannot hold
  std::string normalised;
  for (char c : converted) {
    if (c != '\r') normalised += c;
  }
  std::string wanted;
  for (char c : expected) {
    if (c != '\r') wanted += c;
  }
  // LibreOffice ends the text with a line break of its own.
  while (!normalised.empty() && normalised.back() == '\n') normalised.pop_back();
  while (!wanted.empty() && wanted.back() == '\n') wanted.pop_back();
  EXPECT_EQ(normalised, wanted);

  // LibreOffice's own RTF of our document keeps the marks bold and green.
  ASSERT_TRUE(RunQuietly({soffice, profile, "--headless", "--convert-to", "rtf:Rich Text Format", "--outdir",
                          dir.Path() + "rtf", dir.Path() + "ours.rtf"}));
  RichText back;
  ASSERT_TRUE(back.LoadFromFile(dir.Path() + "rtf/ours.rtf"));
  EXPECT_EQ(back.Text().substr(0, text.size()), text);
  int marks = 0;
  for (const Paragraph& paragraph : back.document().paragraphs) {
    for (const platform::Run& run : paragraph.runs) {
      if (run.format.color == kGreen) {
        EXPECT_EQ(run.text, u"lei");
        EXPECT_EQ(run.format.styles, kBold);
        ++marks;
      }
    }
  }
  EXPECT_EQ(marks, 2);
  EXPECT_EQ(FormatOf(back.document(), "ção").styles, kItalic);
}

}  // namespace
}  // namespace qv::platform
