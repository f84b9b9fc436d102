#pragma once

#include <QString>

class QTranslator;
class QWidget;

// The application object's services that the windows rely on.
namespace qv::vcl {

// The name the task bar shows for the application.
void SetTitle(const QString& title);

// Installs Qt's own translations for Brazilian Portuguese (its menus, dialogs and key names),
// whatever the system's language; the translator, owned by the application, or null when the
// machine has none (Qt's words stay in English then). Needs the application object.
QTranslator* InstallQtTranslations();

// Runs the events that are waiting now, then returns.
void ProcessMessages();

// Asks the application to end. The request is queued: it takes effect when control is back
// in the event loop, so the handler that asks finishes first.
void Terminate();

// From now on an interrupt, termination or hang-up signal asks the application to end, as
// Terminate does, so that the ordinary shutdown runs and the program's temporary files go.
void TerminateOnSignals();

// True when a window system can be reached (a display, a Wayland socket, or a platform
// named in QT_QPA_PLATFORM). Without one Qt would abort with a screenful of messages.
bool DisplayAvailable();

// Places a top-level window, frame included, in the middle of the available area of its
// screen.
void CentreOnScreen(QWidget* window);

// Switches a top-level window between staying above all other windows and normal stacking.
// A visible window is hidden by the switch; callers show it again when they need it.
void SetStayOnTop(QWidget* window, bool onTop);

}  // namespace qv::vcl
