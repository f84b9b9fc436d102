/*
 * Builds the rows of the shortcut window: each key sequence, its caption without access marks, and
 * an optional mouse alternative. The rows come in a fixed order. First the menu actions that
 * exist, then keys the text view handles itself, then the buttons' access keys, then the lists'
 * own keys. ShowShortcutWindow builds that window on first use and only brings it forward
 * afterwards.
 */
#include "shortcut_list.h"

#include <QAction>
#include <QKeySequence>

#include "search_flow.h"

namespace qv::reader {

namespace {

// Removes every '&', so the caption reads as displayed text.
QString WithoutAccessMark(QString caption) {
  caption.remove(QLatin1Char('&'));
  return caption;
}

}  // namespace

std::vector<Shortcut> MainWindowShortcuts(const ReadingActions& actions, const QString& creditsCaption,
                                          const QString& exitCaption) {
  std::vector<Shortcut> list;
  for (QAction* action :
       {actions.irPara, actions.voltar, actions.avancar, actions.aumentar, actions.reduzir, actions.normal,
        actions.copiar, actions.imprimir, actions.pdf, actions.todos, actions.notas, actions.marcar,
        actions.marcados, actions.anotar, actions.grifar, actions.atualizar, actions.adicionar, actions.atalhos}) {
    // An action the window lacks adds no row.
    if (action == nullptr) continue;
    // An action's shortcuts are listed as set; the third member stays empty unless set below.
    Shortcut shortcut{action->shortcuts(), WithoutAccessMark(action->text()), {}};
    if (action == actions.voltar) shortcut.other = QStringLiteral("botão Voltar do mouse");
    if (action == actions.avancar) shortcut.other = QStringLiteral("botão Avançar do mouse");
    if (action == actions.aumentar) shortcut.other = QStringLiteral("Ctrl+roda do mouse");
    list.push_back(shortcut);
  }
  list.push_back({{QKeySequence(Qt::Key_F3)}, QStringLiteral("Próxima ocorrência da palavra procurada"), {}});
  list.push_back(
      {{QKeySequence(Qt::SHIFT | Qt::Key_F3)}, QStringLiteral("Ocorrência anterior da palavra procurada"), {}});
  // These are handled by the view's own key filter, not by actions, so they are added by hand.
  list.push_back({{QKeySequence(Qt::CTRL | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab)},
                  QStringLiteral("Escolher no texto a remissão seguinte, ou a anterior"),
                  {}});
  list.push_back({{QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)},
                  QStringLiteral("Abrir a remissão escolhida"),
                  {}});
  list.push_back({{QKeySequence(QKeySequence::Copy)}, QStringLiteral("Copiar o texto selecionado"), {}});
  list.push_back({{QKeySequence(QKeySequence::SelectAll)}, QStringLiteral("Selecionar todo o texto"), {}});
  // The buttons' access keys, from their captions; in search mode the search button reads the
  // other caption.
  for (const QString& caption : {kCaptionProcurar, kCaptionExibir, creditsCaption, exitCaption}) {
    // mnemonic yields the key of the marked letter, e.g. "&Procurar palavra" gives Alt+P. Both
    // search captions are listed because only one shows at a time.
    list.push_back({{QKeySequence::mnemonic(caption)}, WithoutAccessMark(caption), {}});
  }
  // The lists' own keys.
  list.push_back({{QKeySequence(Qt::ALT | Qt::Key_Down), QKeySequence(Qt::ALT | Qt::Key_Up), QKeySequence(Qt::Key_F4)},
                  QStringLiteral("Abrir ou fechar a lista"),
                  {}});
  list.push_back({{QKeySequence(Qt::Key_Up), QKeySequence(Qt::Key_Down), QKeySequence(Qt::Key_PageUp),
                   QKeySequence(Qt::Key_PageDown), QKeySequence(Qt::Key_Home), QKeySequence(Qt::Key_End)},
                  QStringLiteral("Escolher na lista (ou rolar o texto)"),
                  {}});
  list.push_back({{QKeySequence(Qt::Key_Tab), QKeySequence(Qt::SHIFT | Qt::Key_Backtab)},
                  QStringLiteral("Passar à lista ou ao botão seguinte, ou ao anterior"),
                  {}});
  return list;
}

void ShowShortcutWindow(TformAtalhos*& window, QWidget* owner, const std::vector<Shortcut>& shortcuts) {
  // Built once with the first call's list; later calls reuse the pointer the caller keeps and only
  // show, raise and activate it.
  if (window == nullptr) window = new TformAtalhos(owner, shortcuts);
  window->show();
  window->raise();
  window->activateWindow();
}

}  // namespace qv::reader
