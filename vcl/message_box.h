#pragma once

#include <QString>

class QWidget;

namespace qv::vcl {

// The one form in which failures reach the user: critical icon, a single OK button, title
// "Quorvela", owned by `owner` and modal for the whole application. Returns when the user
// has closed it.
void ErrorBox(QWidget* owner, const QString& text);

}  // namespace qv::vcl
