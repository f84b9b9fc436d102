#include "combo_box.h"

namespace qv::vcl {

ComboBox::ComboBox(QWidget* parent) : QComboBox(parent) {
  setEditable(false);
  connect(this, &QComboBox::activated, this, [this](int) {
    if (OnChange) {
      auto handler = OnChange;  // the handler may replace itself
      handler(this);
    }
  });
}

}  // namespace qv::vcl
