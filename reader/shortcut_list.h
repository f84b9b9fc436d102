#pragma once

#include <QString>
#include <vector>

#include "atalhos.h"

class QAction;

namespace qv::reader {

// The reading commands as actions of the main window, so that their keys work wherever the
// focus is; the view's context menu offers the same actions.
struct ReadingActions {
  QAction* irPara = nullptr;
  QAction* voltar = nullptr;
  QAction* avancar = nullptr;
  QAction* aumentar = nullptr;
  QAction* reduzir = nullptr;
  QAction* normal = nullptr;
  QAction* copiar = nullptr;
  QAction* imprimir = nullptr;
  QAction* pdf = nullptr;
  QAction* atalhos = nullptr;
  QAction* todos = nullptr;  // the search over every code
  QAction* notas = nullptr;  // amendment notes hidden or shown
  QAction* largura = nullptr;  // the lines held to the reading measure or not
  // The notes' commands; null where the reader is built without notes.
  QAction* marcar = nullptr;
  QAction* marcados = nullptr;
  QAction* anotar = nullptr;
  QAction* grifar = nullptr;
  QAction* removerGrifo = nullptr;
  QAction* exportar = nullptr;
  QAction* importar = nullptr;
  QAction* atualizar = nullptr;  // the library's own: F5 and "Adicionar lei…"
  QAction* adicionar = nullptr;
};

// Every key of the main window with its command, the lists' and the buttons' own keys included;
// `creditsCaption` and `exitCaption` are the captions of those two buttons.
std::vector<Shortcut> MainWindowShortcuts(const ReadingActions& actions, const QString& creditsCaption,
                                          const QString& exitCaption);

// Shows the "Atalhos" window of `owner`, made on first use into `window`.
void ShowShortcutWindow(TformAtalhos*& window, QWidget* owner, const std::vector<Shortcut>& shortcuts);

}  // namespace qv::reader
