// A drop-down list of file paths that keeps each file's name in sight: a long
// path loses the middle of its folders, and the tooltip shows it whole. The
// keys that move through its entries (Home, End, Page Up, Page Down) stay its
// own while it has the focus, ahead of the window's shortcuts.
#pragma once

#include <QComboBox>

namespace qm {

class PathComboBox : public QComboBox {
  Q_OBJECT

 public:
  explicit PathComboBox(QWidget* parent = nullptr);

  // The current path as the closed box shows it.
  QString ShownText() const;

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QRect TextRect() const;
};

}  // namespace qm
