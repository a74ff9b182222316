// The status bar's panels side by side. Each is as wide as its whole text
// (at least its design width) while there is room; in a narrow window they
// give way in a fixed order, elided with the whole text in their tooltip, so
// that the panels that matter most stay readable and the window never has to
// grow for a longer text.
#pragma once

#include <QLabel>
#include <QWidget>
#include <vector>

namespace qm {

// A plain-text panel that draws its text elided to the width it is given.
// text() is always the whole text.
class StatusPanel : public QLabel {
  Q_OBJECT

 public:
  explicit StatusPanel(int designWidth, QWidget* parent = nullptr);

  int DesignWidth() const { return designWidth_; }
  bool Elided() const;
  // The width that shows the whole text, never below the design width.
  int WholeWidth() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;

 private:
  QRect TextRoom() const;
  QString ShownText() const;

  int designWidth_;
};

class StatusLine : public QWidget {
  Q_OBJECT

 public:
  explicit StatusLine(QWidget* parent = nullptr);

  // Panels show left to right in the order added. `giveWay`: the lower, the
  // sooner a panel narrows when the line is short of room. The one
  // `stretches` panel takes the room left over.
  void Add(StatusPanel* panel, int giveWay, bool stretches = false);
  // Lays the panels out again after a text or visibility change.
  void Fit();

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;  // a panel's text or visibility changed

 private:
  struct Entry {
    StatusPanel* panel;
    int giveWay;
    bool stretches;
  };
  std::vector<int> Widths(int available) const;

  std::vector<Entry> entries_;
};

}  // namespace qm
