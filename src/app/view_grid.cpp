#include "app/view_grid.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>

#include "app/frame_view.h"

namespace qm {

namespace {

constexpr int kColumns = 2;
constexpr int kSpacing = 4;

}  // namespace

QScrollArea* NewViewArea(const QString& name) {
  auto* area = new QScrollArea;
  area->setObjectName(name);
  area->setFrameShape(QFrame::NoFrame);
  area->setWidgetResizable(false);
  area->setAlignment(Qt::AlignCenter);  // a picture smaller than the view sits in its middle
  area->viewport()->setBackgroundRole(QPalette::Window);
  return area;
}

ViewGrid::ViewGrid(QMainWindow* window, QScrollArea* first)
    : QWidget(window), window_(window), layout_(new QGridLayout(this)) {
  setObjectName(QStringLiteral("ViewGrid"));
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(kSpacing);
  hide();
  panes_.push_back(MakePane(first));
}

ViewGrid::Pane ViewGrid::MakePane(QScrollArea* area) {
  Pane pane;
  pane.area = area;
  pane.view = qobject_cast<FrameView*>(area->widget());
  pane.header = new QWidget(this);  // the grid's until a layout takes it
  pane.header->hide();
  auto* row = new QHBoxLayout(pane.header);
  row->setContentsMargins(0, 0, 0, 0);
  pane.title = new QLabel;
  pane.title->setObjectName(area->objectName() + QStringLiteral("Title"));
  pane.title->setAlignment(Qt::AlignCenter);
  pane.title->setTextFormat(Qt::PlainText);
  row->addWidget(pane.title, 1);
  for (QScrollBar* bar : {area->horizontalScrollBar(), area->verticalScrollBar()}) {
    connect(bar, &QScrollBar::valueChanged, this, [this, area] { Follow(area); });
  }
  return pane;
}

void ViewGrid::SetCount(int count) {
  count = std::clamp(count, 1, kMostViews);
  while (Count() > count) {
    Pane pane = panes_.back();
    panes_.pop_back();
    delete pane.header;  // and its title and legend
    delete pane.area;    // and its view
  }
  while (Count() < count) {
    const int index = Count();
    QScrollArea* area = NewViewArea(QStringLiteral("ViewArea%1").arg(index));
    auto* view = new FrameView;
    view->setObjectName(QStringLiteral("View%1").arg(index));
    view->setFixedSize(At(0).view ? At(0).view->size() : QSize());
    area->setWidget(view);
    panes_.push_back(MakePane(area));
    emit PaneAdded(index);
  }
  Place();
  AlignToFirst();
}

// One view is the window's central widget itself; more go two to a row in
// the grid, which then takes its place.
void ViewGrid::Place() {
  QScrollArea* first = At(0).area;
  if (Count() == 1) {
    if (window_->centralWidget() != this) return;
    window_->takeCentralWidget();
    setParent(window_);
    hide();
    window_->setCentralWidget(first);
    first->show();
    return;
  }
  if (window_->centralWidget() == first) window_->takeCentralWidget();
  for (int i = 0; i < Count(); ++i) {
    const Pane& pane = At(i);
    const int row = i / kColumns * 2, column = i % kColumns;
    layout_->addWidget(pane.header, row, column);
    layout_->addWidget(pane.area, row + 1, column);
    layout_->setRowStretch(row + 1, 1);
    layout_->setColumnStretch(column, 1);  // the views share the room evenly
    pane.header->show();
    pane.area->show();
  }
  if (window_->centralWidget() != this) window_->setCentralWidget(this);
  show();
}

int ViewGrid::IndexOf(const QObject* viewOrArea) const {
  for (int i = 0; i < Count(); ++i) {
    const Pane& pane = At(i);
    if (viewOrArea == pane.view || viewOrArea == pane.area || viewOrArea == pane.area->viewport())
      return i;
  }
  return -1;
}

void ViewGrid::SetTitle(int i, const QString& title, const QString& note) {
  const Pane& pane = At(i);
  pane.title->setText(note.isEmpty() ? title : title + QStringLiteral(" \u2014 ") + note);
  pane.title->setToolTip(pane.title->text());
}

void ViewGrid::SetLegend(int i, QWidget* legend) {
  At(i).header->layout()->addWidget(legend);
  legend->show();  // now, not once the event loop next runs
}

void ViewGrid::AlignToFirst() {
  Follow(At(0).area);
}

void ViewGrid::Follow(const QScrollArea* from) {
  if (following_) return;
  following_ = true;
  const int x = from->horizontalScrollBar()->value(), y = from->verticalScrollBar()->value();
  for (const Pane& pane : panes_) {
    if (pane.area == from) continue;
    pane.area->horizontalScrollBar()->setValue(x);
    pane.area->verticalScrollBar()->setValue(y);
  }
  following_ = false;
}

}  // namespace qm
