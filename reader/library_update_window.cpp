#include "library_update_window.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <algorithm>

#include "ansi.h"
#include "article_lookup.h"
#include "combo_box.h"
#include "files.h"
#include "law_page.h"
#include "main_window.h"
#include "message_box.h"
#include "os.h"
#include "reading_commands.h"
#include "reading_session.h"
#include "shortcut_list.h"

namespace qv::reader {

namespace {

constexpr int kCodesRole = Qt::UserRole;
constexpr int kLabelRole = Qt::UserRole + 1;
constexpr int kPartRole = Qt::UserRole + 2;

QString FromUtf8(const std::string& text) { return QString::fromStdString(text); }

bool CanFetchLaws() { return datasets::PageFetchAvailable() && datasets::LawPageReaderBuilt(); }

// The name the report gives a law: the short name of its first code in the catalogue, else its
// base name.
QString LawName(const datasets::CodeUpdate& update) {
  const QString name = ShortCodeName(FromUtf8(update.nameUtf8));
  return name.isEmpty() ? FromUtf8(update.base) : name;
}

}  // namespace

std::string PersonalDataFolder() {
  const QString root = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  if (root.isEmpty()) return {};
  return QDir::cleanPath(root).toStdString() + "/dados/";
}

bool FolderWritable(const std::string& folder) {
  const QFileInfo info(QString::fromStdString(folder));
  return info.isDir() && info.isWritable();
}

std::string CopyLibrary(const std::string& from, const std::string& to) {
  std::string target = to;
  while (!target.empty() && platform::os::IsPathSeparator(target.back())) target.pop_back();
  const std::string aside = target + ".copia/";
  platform::os::RemoveFolderTree(aside);
  if (!platform::os::MakeFolders(aside)) return "não foi possível criar a pasta " + aside;
  for (const std::string& name : platform::os::FolderNames(from)) {
    // The lock and the staging of an update are the folder's own, never the library's.
    if (name.starts_with(".")) continue;
    if (platform::os::KindOf(from + name) != platform::os::EntryKind::kRegularFile) continue;
    if (!QFile::copy(QString::fromStdString(from + name), QString::fromStdString(aside + name))) {
      platform::os::RemoveFolderTree(aside);
      return "não foi possível copiar " + from + name;
    }
  }
  if (!QDir().rename(QString::fromStdString(aside), QString::fromStdString(target))) {
    platform::os::RemoveFolderTree(aside);
    return "não foi possível criar a pasta " + to;
  }
  return {};
}

std::vector<QString> ReportLines(const QString& shortName, const datasets::CodeUpdate& update) {
  const QString dash = QStringLiteral(" \u2014 ");
  switch (update.outcome) {
    case datasets::UpdateOutcome::kKept:
      return {shortName + dash + QStringLiteral("mantido: ") + FromUtf8(update.reason)};
    case datasets::UpdateOutcome::kPending:
      return {shortName + dash + QStringLiteral("interrompida: ") + FromUtf8(update.reason)};
    case datasets::UpdateOutcome::kUnchanged:
      return {shortName + dash + QStringLiteral("sem mudanças")};
    case datasets::UpdateOutcome::kUpdated:
      break;
  }
  std::vector<QString> lines;
  for (const datasets::ArticleChange& change : update.changes) {
    QString line = shortName + dash + QString::fromUtf8(datasets::ChangeKindName(change.kind)) + QStringLiteral(": ") +
                   FromUtf8(change.label);
    if (!change.part.empty()) line += QStringLiteral(" (") + FromUtf8(change.part) + QStringLiteral(")");
    lines.push_back(line);
  }
  if (lines.empty()) {
    lines.push_back(shortName + dash + QStringLiteral("atualizado (texto de ") + FromUtf8(update.day) +
                    QStringLiteral(")"));
  }
  return lines;
}

TformAtualizacao::TformAtualizacao(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Atualizar biblioteca"));
  setModal(false);
  resize(520, 360);
  auto* layout = new QVBoxLayout(this);
  labelEstado = new QLabel(this);
  labelEstado->setWordWrap(true);
  lista = new QListWidget(this);
  layout->addWidget(labelEstado);
  layout->addWidget(lista);
  auto* buttons = new QDialogButtonBox(this);
  buttonCancelar = buttons->addButton(QStringLiteral("&Cancelar"), QDialogButtonBox::RejectRole);
  buttonFechar = buttons->addButton(QStringLiteral("&Fechar"), QDialogButtonBox::AcceptRole);
  for (QPushButton* button : {buttonCancelar, buttonFechar}) button->setAutoDefault(false);
  layout->addWidget(buttons);
  connect(buttonFechar, &QPushButton::clicked, this, &QDialog::hide);
  // Enter on a line is the list's: it opens the article.
  connect(lista, &QListWidget::itemActivated, this, &TformAtualizacao::ItemChosen);
}

void TformAtualizacao::Started() {
  lista->clear();
  labelEstado->setText(QStringLiteral("Atualizando a biblioteca…"));
  buttonCancelar->setEnabled(true);
  buttonFechar->setEnabled(false);
}

void TformAtualizacao::CodeStarted(const QString& name) {
  labelEstado->setText(QStringLiteral("Buscando %1…").arg(name));
}

void TformAtualizacao::AddLines(const std::vector<QString>& lines, const std::vector<std::string>& codeBases,
                                const std::vector<std::string>& labels, const std::vector<std::string>& parts) {
  QStringList bases;
  for (const std::string& base : codeBases) bases << QString::fromStdString(base);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    auto* item = new QListWidgetItem(lines[i], lista);
    if (i < labels.size() && !labels[i].empty()) {
      item->setData(kCodesRole, bases);
      item->setData(kLabelRole, QString::fromStdString(labels[i]));
      if (i < parts.size()) item->setData(kPartRole, QString::fromStdString(parts[i]));
    }
  }
}

void TformAtualizacao::Finished(const QString& summary) {
  labelEstado->setText(summary);
  buttonCancelar->setEnabled(false);
  buttonFechar->setEnabled(true);
  setWindowTitle(QStringLiteral("Relatório da atualização"));
  if (lista->count() > 0) {
    lista->setCurrentRow(0);
    lista->setFocus();
  }
}

void TformAtualizacao::ItemChosen(QListWidgetItem* item) {
  if (item == nullptr || !OnArticle) return;
  const QString label = item->data(kLabelRole).toString();
  if (label.isEmpty()) return;
  std::vector<std::string> bases;
  for (const QString& base : item->data(kCodesRole).toStringList()) bases.push_back(base.toStdString());
  OnArticle(bases, item->data(kPartRole).toString().toStdString(), label.toStdString());
}

TformAdicionarLei::TformAdicionarLei(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Adicionar lei"));
  auto* layout = new QFormLayout(this);
  editEndereco = new QLineEdit(this);
  editEndereco->setPlaceholderText(QStringLiteral("https://www.planalto.gov.br/ccivil_03/leis/l9099.htm"));
  editEndereco->setMinimumWidth(380);
  editNome = new QLineEdit(this);
  editNome->setPlaceholderText(QStringLiteral("o título da lei"));
  layout->addRow(QStringLiteral("&Endereço da página:"), editEndereco);
  layout->addRow(QStringLiteral("&Nome (opcional):"), editNome);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttonOK = buttons->button(QDialogButtonBox::Ok);
  buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
  layout->addRow(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  buttonOK->setEnabled(false);
  connect(editEndereco, &QLineEdit::textChanged, this,
          [this](const QString& text) { buttonOK->setEnabled(!text.trimmed().isEmpty()); });
}

LibraryUpdate::LibraryUpdate(TformLeis& window, ReadingSession& session, ReadingCommands& commands,
                             std::function<std::vector<datasets::CodeEntry>(const std::string&)> loadCatalogue)
    : window_main_(window), session_(session), commands_(commands), loadCatalogue_(std::move(loadCatalogue)) {
  personalFolder = PersonalDataFolder();
  ShowError = [this](const QString& message) { vcl::ErrorBox(&window_main_, message); };
  AskLaw = [this]() -> std::optional<std::pair<QString, QString>> {
    TformAdicionarLei dialog(&window_main_);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return std::make_pair(dialog.editEndereco->text().trimmed(), dialog.editNome->text().trimmed());
  };
}

LibraryUpdate::~LibraryUpdate() {
  cancel_ = true;
  Join();
}

void LibraryUpdate::Join() {
  if (worker_.joinable()) worker_.join();
}

void LibraryUpdate::CreateActions(ReadingActions& actions) {
  auto action = [this](const QString& text, const QKeySequence& key, auto slot) {
    auto* created = new QAction(text, &window_main_);
    created->setShortcut(key);
    created->setShortcutContext(Qt::WindowShortcut);
    created->setEnabled(CanFetchLaws());
    QObject::connect(created, &QAction::triggered, &window_main_, slot);
    window_main_.addAction(created);
    return created;
  };
  actions.atualizar =
      action(QStringLiteral("Atuali&zar biblioteca…"), QKeySequence(Qt::Key_F5), [this] { StartUpdate(); });
  actions.adicionar = action(QStringLiteral("A&dicionar lei…"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A),
                             [this] { AddLawAsked(); });
}

std::string LibraryUpdate::WorkFolder() {
  const std::string reading = session_.DataDir();
  if (CanWrite(reading)) return reading;
  // An installed library: the person's own copy, made on the first update.
  const std::string own = personalFolder;
  if (own.empty()) {
    ShowError(QStringLiteral("Não há pasta de dados pessoal onde atualizar a biblioteca."));
    return {};
  }
  if (own == reading) {
    ShowError(QStringLiteral("Não é possível gravar na pasta de dados %1.").arg(QString::fromStdString(own)));
    return {};
  }
  if (!platform::FileExists(own + "Codigos.ini")) {
    std::string parent = own;
    parent.pop_back();
    while (!parent.empty() && !platform::os::IsPathSeparator(parent.back())) parent.pop_back();
    platform::os::MakeFolders(parent);
    const std::string error = CopyLibrary(reading, own);
    if (!error.empty()) {
      ShowError(QStringLiteral("A biblioteca não pôde ser copiada para a sua pasta de dados: ") +
                QString::fromStdString(error) + QStringLiteral("."));
      return {};
    }
  }
  return own;
}

void LibraryUpdate::StartUpdate() {
  if (Running() || !CanFetchLaws()) return;
  const std::string folder = WorkFolder();
  if (folder.empty()) return;
  // The folder may be the person's copy, read from now on; it is what the update changes.
  if (folder != session_.DataDir()) Reload(folder);
  folder_ = folder;
  changed_ = false;
  cancel_ = false;
  if (window_ == nullptr) {
    window_ = new TformAtualizacao(&window_main_);
    window_->OnArticle = [this](const std::vector<std::string>& bases, const std::string& part,
                                const std::string& label) { OpenArticle(bases, part, label); };
    QObject::connect(window_->buttonCancelar, &QPushButton::clicked, window_, [this] { Cancel(); });
  }
  window_->Started();
  window_->show();
  window_->raise();

  datasets::UpdateOptions options;
  options.mirrorRoot = datasets::MirrorRoot("");
  options.cancel = &cancel_;
  QPointer<TformAtualizacao> target = window_;
  options.onStart = [this, target](const std::string& base) {
    QMetaObject::invokeMethod(
        target, [this, base] { window_->CodeStarted(NameOfLaw(base)); }, Qt::QueuedConnection);
  };
  options.onCode = [this, target](const datasets::CodeUpdate& update) {
    QMetaObject::invokeMethod(
        target,
        [this, update] {
          // Each code is read anew as soon as its own update is in place.
          if (update.outcome == datasets::UpdateOutcome::kUpdated) Reload(folder_);
          if (update.outcome == datasets::UpdateOutcome::kUnchanged) changed_ = true;
          std::vector<std::string> labels;
          std::vector<std::string> parts;
          for (const datasets::ArticleChange& change : update.changes) {
            labels.push_back(change.label);
            parts.push_back(change.part);
          }
          if (update.outcome != datasets::UpdateOutcome::kUpdated) labels.clear();
          window_->AddLines(ReportLines(LawName(update), update), update.codeBases, labels, parts);
        },
        Qt::QueuedConnection);
  };
  const std::string recovery = datasets::RecoverFolder(folder);
  worker_ = std::thread([this, folder, options, target] {
    const datasets::UpdateRun run = datasets::UpdateCodes(folder, {}, options);
    // Queued after every line of the codes.
    QMetaObject::invokeMethod(
        &window_main_, [this, run] { UpdateDone(run); }, Qt::QueuedConnection);
  });
  if (!recovery.empty()) window_->labelEstado->setText(QString::fromStdString(recovery));
}

QString LibraryUpdate::NameOfLaw(const std::string& base) const {
  // A law in volumes has its base name before the volume's own part.
  const int count = std::min(session_.CodeCount(), static_cast<int>(window_main_.comboCodigos->count()));
  for (const bool exact : {true, false}) {
    for (int code = 0; code < count; ++code) {
      const std::string& file = session_.CodeFiles()[code];
      if (exact ? file == base : datasets::VolumeStem(file) == base)
        return ShortCodeName(window_main_.comboCodigos->itemText(code));
    }
  }
  return QString::fromStdString(base);
}

void LibraryUpdate::Cancel() {
  cancel_ = true;
  if (window_ != nullptr && Running()) {
    window_->labelEstado->setText(QStringLiteral("Cancelando depois do código em curso…"));
    window_->buttonCancelar->setEnabled(false);
  }
}

void LibraryUpdate::UpdateDone(const datasets::UpdateRun& run) {
  Join();
  if (changed_) Reload(folder_);
  QString summary;
  if (!run.error.empty()) {
    summary = QStringLiteral("A biblioteca não foi atualizada: ") + FromUtf8(run.error) + QStringLiteral(".");
  } else if (run.interrupted) {
    summary = QStringLiteral(
        "Atualização interrompida: um código não pôde ser posto no lugar; a troca será "
        "concluída na próxima atualização ou ao abrir o programa.");
  } else if (run.cancelled) {
    summary = QStringLiteral("Atualização cancelada; os códigos não alcançados ficaram como estavam.");
  } else if (run.AnyKept()) {
    summary = QStringLiteral("Atualização concluída; alguns códigos foram mantidos como estavam.");
  } else {
    summary = QStringLiteral("Atualização concluída.");
  }
  if (window_ != nullptr) window_->Finished(summary);
}

bool LibraryUpdate::OpenArticle(const std::vector<std::string>& codeBases, const std::string& partUtf8,
                                const std::string& labelUtf8) {
  const std::optional<std::string> label1252 = platform::Utf8To1252(labelUtf8);
  // The article of its own part: the ADCT's Art. 54 is not the body's.
  const std::optional<std::string> part1252 = platform::Utf8To1252(partUtf8);
  if (!label1252 || !part1252) return false;
  for (const std::string& base : codeBases) {
    for (int code = 0; code < session_.CodeCount(); ++code) {
      if (session_.CodeFiles()[code] != base) continue;
      const std::string key = session_.ArticleKey(code, *label1252, &*part1252);
      if (!key.empty() && commands_.OpenTreeTopic(code, key)) return true;
    }
  }
  return false;
}

void LibraryUpdate::Reload(const std::string& folder, const std::string& openBase) {
  const std::string shownBase = session_.CodeCount() > 0 ? session_.CodeFiles()[session_.CurrentCode()] : std::string();
  const std::string shownKey = session_.CurrentKey();
  session_.SetFolders(session_.AppDir(), folder);
  const std::vector<datasets::CodeEntry> entries = loadCatalogue_(folder);
  if (entries.empty()) return;  // the codes at hand stay
  const int count = session_.SetCodes(entries);
  if (OnLibraryChanged) OnLibraryChanged(folder, entries);
  vcl::ComboBox* combo = window_main_.comboCodigos;
  {
    const QSignalBlocker block(combo);
    combo->clear();
    for (int i = 0; i < count; ++i) {
      combo->addItem(QString::fromStdString(platform::Utf8From1252(entries[i].displayName)));
    }
  }
  const std::string wanted = openBase.empty() ? shownBase : openBase;
  int code = 0;
  for (int i = 0; i < count; ++i) {
    if (session_.CodeFiles()[i] == wanted) code = i;
  }
  // The files under the code on screen may have changed: it is opened anew, at the same topic.
  {
    const ReadingSession::RecordingPause pause(session_);
    const QSignalBlocker block(combo);
    combo->setCurrentIndex(code);
    window_main_.comboCodigosChange(combo);
  }
  if (openBase.empty() && !shownKey.empty() && session_.CodeFiles()[code] == shownBase) {
    const ReadingSession::RecordingPause pause(session_);
    commands_.OpenTreeTopic(code, shownKey);
  } else if (!openBase.empty()) {
    // The law added is a step of its own.
    window_main_.TopicComboChange(window_main_.TopicCombos()[0]);
  }
}

void LibraryUpdate::AddLawAsked() {
  if (Running() || !CanFetchLaws() || !AskLaw) return;
  const std::optional<std::pair<QString, QString>> asked = AskLaw();
  if (!asked || asked->first.isEmpty()) return;
  StartAdd(asked->first, asked->second);
}

void LibraryUpdate::StartAdd(const QString& address, const QString& name) {
  if (Running()) return;
  const std::string folder = WorkFolder();
  if (folder.empty()) return;
  if (folder != session_.DataDir()) Reload(folder);
  folder_ = folder;
  cancel_ = false;
  datasets::AddRequest request;
  request.address = address.toStdString();
  request.nameUtf8 = name.toStdString();
  datasets::UpdateOptions options;
  options.mirrorRoot = datasets::MirrorRoot("");
  options.cancel = &cancel_;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // A folder that cannot be put right refuses the addition with its own reason.
  datasets::RecoverFolder(folder);
  worker_ = std::thread([this, folder, request, options] {
    const datasets::AddResult result = datasets::AddLaw(folder, request, options);
    QMetaObject::invokeMethod(
        &window_main_, [this, result] { AddDone(result); }, Qt::QueuedConnection);
  });
}

void LibraryUpdate::AddDone(const datasets::AddResult& result) {
  Join();
  QApplication::restoreOverrideCursor();
  if (!result.error.empty()) {
    ShowError(QStringLiteral("A lei não foi adicionada: ") + FromUtf8(result.error));
    return;
  }
  Reload(folder_, result.codeBases.empty() ? result.baseName : result.codeBases.front());
}

}  // namespace qv::reader
