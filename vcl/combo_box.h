#pragma once

#include <QComboBox>
#include <functional>

namespace qv::vcl {

// A drop-down list whose change handler runs on a user's choice only: filling the list or
// setting its current item from the program never runs it, and choosing the item that is
// already current runs it again.
class ComboBox : public QComboBox {
  Q_OBJECT

 public:
  explicit ComboBox(QWidget* parent = nullptr);

  // A number the program attaches to the list (the topic lists keep their level here).
  int Tag() const { return tag_; }
  void SetTag(int tag) { tag_ = tag; }

  // Receives the list itself as the sender.
  std::function<void(QObject* sender)> OnChange;

 private:
  int tag_ = 0;
};

}  // namespace qv::vcl
