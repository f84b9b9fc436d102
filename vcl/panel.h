#pragma once

#include <QColor>
#include <QWidget>

namespace qv::vcl {

// How a control docks to its parent's inner area. Docked controls are laid out in creation
// order: top ones downward from the top edge, bottom ones upward from the bottom edge, and
// the client one fills what remains.
enum class Align { None, Top, Bottom, Client };

enum class Bevel { None, Lowered, Raised };

// Docks `control` to its parent (see Align); AlignChildren then places it.
void SetAlign(QWidget* control, Align align);
Align GetAlign(const QWidget* control);

// A panel: an optional outer and inner bevel, a border inside them, and docked children.
// Its inner area (contentsRect) lies inside bevels and border.
class Panel : public QWidget {
  Q_OBJECT

 public:
  explicit Panel(QWidget* parent = nullptr);

  void SetBevels(Bevel outer, Bevel inner, int bevelWidth = 1);
  void SetBorderWidth(int width);
  void SetColor(const QColor& color);

  Bevel BevelOuter() const { return outer_; }
  Bevel BevelInner() const { return inner_; }
  int BevelWidth() const { return bevelWidth_; }
  int BorderWidth() const { return borderWidth_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void UpdateMargins();

  Bevel outer_ = Bevel::Raised;
  Bevel inner_ = Bevel::None;
  int bevelWidth_ = 1;
  int borderWidth_ = 0;
};

// Lays out the docked children of `parent` inside its contentsRect, then their own docked
// children in turn.
void AlignChildren(QWidget* parent);

// Keeps `control` at its present distance from its parent's right edge when the parent's
// width changes (its distance from the top never changes).
void AnchorTopRight(QWidget* control);

// Keeps `control` at its present distances from both side edges of its parent, so that it
// widens and narrows with it.
void AnchorLeftAndRight(QWidget* control);

}  // namespace qv::vcl
