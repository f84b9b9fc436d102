#pragma once

#include <QSize>
#include <QWidget>
#include <functional>

namespace qv::vcl {

// A top-level window with a fixed frame (the user cannot resize it by dragging), or a sizable one
// with a least size, and the form events that the windows handle: activation and the request to
// change size.
class Form : public QWidget {
  Q_OBJECT

 public:
  explicit Form(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::Window);

  // Runs at every activation while set; a handler may clear it to detach itself.
  std::function<void(QObject* sender)> OnActivate;
  // Asked before every size change with the proposed outer size (frame and title bar
  // included); setting `resize` to false refuses the change.
  std::function<void(QObject* sender, int& width, int& height, bool& resize)> OnCanResize;

  // Size of the inner area: fixed at this value until the next change, or on a sizable form,
  // its present size.
  void SetClientSize(int width, int height);
  // From now on the user may resize and maximise the window, down to this inner size.
  void SetSizable(QSize minimumClient);
  bool Sizable() const { return sizable_; }
  QSize ClientSize() const { return size(); }

  // The window's size with its frame and title bar, as far as the window system has told us.
  QSize OuterSize() const { return frameGeometry().size(); }
  QSize FrameExtra() const { return frameGeometry().size() - size(); }

  // Changes the outer size when OnCanResize accepts it; the top-left corner stays where it
  // is. A refused change leaves position and size as they were. True when accepted.
  bool SetOuterSize(int width, int height);

 protected:
  bool event(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  bool sizable_ = false;
};

}  // namespace qv::vcl
