// The views side by side, each a frame view in its own scroll area under a
// title: up to four, in one row of two or in two rows of two. They move as
// one: scrolling one scrolls them all, and the window gives them one zoom.
// With one view there is no title and no grid: the first view's area is the
// window's central widget, as it is without views beside it.
#pragma once

#include <QPoint>
#include <QString>
#include <QWidget>
#include <vector>

class QGridLayout;
class QLabel;
class QMainWindow;
class QScrollArea;

namespace qm {

class FrameView;

class ViewGrid : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kMostViews = 4;

  struct Pane {
    QWidget* header = nullptr;  // the title, and a legend of the view's own beside it
    QLabel* title = nullptr;
    QScrollArea* area = nullptr;
    FrameView* view = nullptr;
  };

  // `first`, the window's central widget, is the scroll area of the first
  // view; its widget is the view.
  ViewGrid(QMainWindow* window, QScrollArea* first);

  // Makes `count` views (1 to kMostViews); the first stays, the others are
  // made or let go of from the end.
  void SetCount(int count);
  int Count() const { return static_cast<int>(panes_.size()); }
  const Pane& At(int i) const { return panes_.at(static_cast<std::size_t>(i)); }
  int IndexOf(const QObject* viewOrArea) const;

  // The title over view `i`, and under it what the view says of its frame.
  void SetTitle(int i, const QString& title, const QString& note);
  // A legend of view `i`'s own beside its title; the grid takes it.
  void SetLegend(int i, QWidget* legend);

  // The first view's scroll position given to every other view.
  void AlignToFirst();

 signals:
  // A view was added; the window binds its events.
  void PaneAdded(int index);

 private:
  void Place();
  void Follow(const QScrollArea* from);
  Pane MakePane(QScrollArea* area);

  QMainWindow* window_;
  QGridLayout* layout_;
  std::vector<Pane> panes_;
  bool following_ = false;  // a scroll being passed on
};

// A scroll area for a frame view, as the window's design has it.
QScrollArea* NewViewArea(const QString& name);

}  // namespace qm
