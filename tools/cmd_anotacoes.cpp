/*
 * Runs the "anotacoes" command on the reader's notes database. "exporta" writes every article
 * record to a file, as Markdown when the name ends in ".md" and as JSON otherwise; "importa"
 * merges a JSON export into the database. CmdAnotacoes checks the argument shape first: an action,
 * a file and an optional --banco path. Only in builds with QV_HAS_NOTES does it find the default
 * database from XDG_DATA_HOME or HOME and hand off to Export or Import. Other builds answer every
 * well-formed call with kExitUnusable.
 */
#include <cstdio>
#include <cstdlib>
#include <string>

#include "os.h"
#include "code_folder.h"
#include "commands.h"

#ifdef QV_HAS_NOTES
#include "notes_export.h"
#include "notes_store.h"
#endif

namespace qv::tools {

namespace {

constexpr const char* kHelp =
    "Uso: quorvela-dados anotacoes exporta ARQUIVO [--banco CAMINHO]\n"
    "     quorvela-dados anotacoes importa ARQUIVO.json [--banco CAMINHO]\n"
    "Exporta as anotações do leitor (artigos marcados, grifos e notas) para ARQUIVO: em JSON,\n"
    "completo, para guardar e importar de novo; em Markdown, para ler, quando ARQUIVO termina\n"
    "em \".md\". Importa um arquivo JSON exportado, juntando-o ao que já existe sem repetir nada.\n"
    "ARQUIVO é gravado inteiro ou não é gravado.\n\n"
    "O banco é o do leitor: $XDG_DATA_HOME/quorvela/anotacoes.sqlite (sem XDG_DATA_HOME,\n"
    "~/.local/share/quorvela/anotacoes.sqlite), ou CAMINHO com --banco. Um banco danificado ou de\n"
    "uma versão mais nova é guardado com outro nome, nunca apagado, e o fato é dito.\n\n"
    "Saída: 0 em sucesso; 1 quando o banco não pode ser aberto (ou, ao importar, está em uso por\n"
    "outra janela do Quorvela), ARQUIVO não pode ser lido ou gravado, ou esta versão não tem\n"
    "anotações; 2 em erro de uso.\n";

int Usage() {
  std::fputs(kHelp, stderr);
  return kExitUsage;
}

#ifdef QV_HAS_NOTES
// Where the reader keeps its notes: Qt's AppDataLocation for a program named "quorvela" with no
// organisation name, as the reader runs.
std::string DefaultDatabase() {
  // An XDG_DATA_HOME that is not absolute is treated as unset, and HOME/.local/share is used. With
  // neither available, the empty result makes the caller ask for --banco.
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  std::string folder;
  if (dataHome != nullptr && dataHome[0] == '/') {
    folder = dataHome;
  } else {
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == '\0') return {};
    folder = std::string(home) + "/.local/share";
  }
  return platform::os::AsFolder(folder) + "quorvela/" + std::string(notes::kDatabaseFileName);
}

int Export(const std::string& file, const std::string& database) {
  // Export never creates a database: a missing file is reported before Open is tried.
  if (!platform::os::EntryExists(database)) {
    std::fprintf(stderr, "quorvela-dados anotacoes: não há anotações em %s\n", database.c_str());
    return kExitUnusable;
  }
  const notes::OpenResult opened = notes::NotesStore::Open(database);
  // The message is printed even when the store opened, so a set-aside damaged or newer database is
  // always told. Only kUnavailable stops here.
  if (!opened.message.empty()) std::fprintf(stderr, "quorvela-dados anotacoes: %s\n", opened.message.c_str());
  if (opened.state == notes::OpenState::kUnavailable) return kExitUnusable;
  const std::vector<notes::ArticleRecord> records = opened.store->AllArticles();
  // A case-sensitive suffix test: "x.md" gives Markdown, while "x.MD" or a name shorter than three
  // characters gives JSON.
  const bool markdown = file.size() >= 3 && file.compare(file.size() - 3, 3, ".md") == 0;
  if (!notes::WriteExportFile(file, markdown ? notes::WriteNotesMarkdown(records) : notes::WriteNotesJson(records))) {
    std::fprintf(stderr, "quorvela-dados anotacoes: %s não pode ser gravado\n", file.c_str());
    return kExitUnusable;
  }
  // Totals for the summary line, counted from the records just written.
  std::size_t marks = 0, highlights = 0, notesCount = 0;
  for (const notes::ArticleRecord& record : records) {
    marks += record.markedAt ? 1 : 0;
    highlights += record.highlights.size();
    notesCount += record.notes.size();
  }
  std::fprintf(stderr, "quorvela-dados anotacoes: %s: %zu artigos, %zu marcados, %zu grifos, %zu notas\n", file.c_str(),
               records.size(), marks, highlights, notesCount);
  return kExitOk;
}

int Import(const std::string& file, const std::string& database) {
  // The file is read and parsed before the database is opened, so a bad file never reaches Open.
  const notes::NotesJson json = notes::ReadNotesFile(file);
  if (!json.error.empty()) {
    std::fprintf(stderr, "quorvela-dados anotacoes: %s: %s\n", file.c_str(), json.error.c_str());
    return kExitUnusable;
  }
  const notes::OpenResult opened = notes::NotesStore::Open(database);
  if (!opened.message.empty()) std::fprintf(stderr, "quorvela-dados anotacoes: %s\n", opened.message.c_str());
  // Import needs a writable store; a read-only one ends with kExitUnusable after any message from
  // Open.
  if (opened.store->ReadOnly()) return kExitUnusable;
  const std::optional<notes::NotesStore::MergeCounts> merged = opened.store->Merge(json.records);
  // No counts means the database refused the write and nothing was merged.
  if (!merged) {
    std::fprintf(stderr, "quorvela-dados anotacoes: %s: nada foi importado (o banco não aceitou a gravação)\n",
                 file.c_str());
    return kExitUnusable;
  }
  std::fprintf(stderr, "quorvela-dados anotacoes: %s: %d marcas, %d grifos e %d notas novos\n", file.c_str(),
               merged->marks, merged->highlights, merged->notes);
  return kExitOk;
}
#endif

}  // namespace

int CmdAnotacoes(Args args) {
  if (AsksForHelp(args)) return WriteOut({}, kHelp);
  // Two arguments (action and file) or four (adding --banco and a path). A file or path starting
  // with "-" is refused as a likely option.
  if (args.size() != 2 && args.size() != 4) return Usage();
  if (args[0] != "exporta" && args[0] != "importa") return Usage();
  if (args[1].empty() || args[1].starts_with("-")) return Usage();
  std::string database;
  if (args.size() == 4) {
    if (args[2] != "--banco" || args[3].empty() || args[3].starts_with("-")) return Usage();
    database = std::string(args[3]);
  }
#ifndef QV_HAS_NOTES
  // Arguments are checked before this point, so a malformed call still exits with the usage code
  // in these builds.
  std::fputs("quorvela-dados anotacoes: este comando não está disponível nesta versão (feita sem o SQLite)\n", stderr);
  return kExitUnusable;
#else
  if (database.empty()) database = DefaultDatabase();
  if (database.empty()) {
    std::fputs("quorvela-dados anotacoes: sem HOME nem XDG_DATA_HOME, diga o banco com --banco\n", stderr);
    return kExitUnusable;
  }
  const std::string file(args[1]);
  return args[0] == "exporta" ? Export(file, database) : Import(file, database);
#endif
}

}  // namespace qv::tools
