// The views side by side: each shows one run at the moment the first view
// shows, at one zoom and scroll, with one pointer.
#include <QScrollArea>
#include <algorithm>
#include <exception>

#include "app/difference_legend.h"
#include "app/flood_docks.h"
#include "app/main_win.h"
#include "app/status_line.h"
#include "app/view_grid.h"
#include "app/view_mouse.h"
#include "core/compare/depth_change.h"
#include "core/raster/grid_geometry.h"
#include "core/text/run_readout.h"
#include "core/view/zoom_anchor.h"

namespace qm {

// A view beside the first takes the pointer, the wheel and the middle button
// as the first does.
void TMainWin::BindView(int pane) {
  const ViewGrid::Pane& p = Views->At(pane);
  connect(p.view, &FrameView::MouseMoved, this, [this, view = p.view](int32_t x, int32_t y) {
    Guarded([this, view, x, y] { ViewMouseMove(view, x, y); });
  });
  connect(p.view, &FrameView::MouseLeft, this, [this] { Guarded([this] { PointerLeft(); }); });
  auto* mouse = new ViewMouse(p.area, p.view);
  connect(mouse, &ViewMouse::ZoomSteps, this, [this](int steps, QPoint anchor) {
    Guarded([this, steps, anchor] { ZoomKeeping(anchor, SteppedZoom(zoomSixteenths_, steps)); });
  });
}

// The views show one grid at one zoom: a pixel of any is the first's.
void TMainWin::ViewMouseMove(FrameView* view, int32_t x, int32_t y) {
  const int pane = Views->IndexOf(view);
  if (pane < 0) return;
  pointerPane_ = pane;
  MainImageMouseMove(x, y);
}

void TMainWin::MarkPointer(std::optional<QPoint> at) {
  const bool several = Views->Count() > 1;
  for (int i = 0; i < Views->Count(); ++i)
    Views->At(i).view->SetPointerMark(several && i != pointerPane_ ? at : std::nullopt);
}

// A frame that cannot be read leaves its view empty and is said in the
// status bar; the other views show theirs.
void TMainWin::ShowBeside() {
  if (beside_.Count() == 0 && Views->Count() == 1) return;
  try {
    beside_.Follow(sequence_.Times(), cursor_.Frame(), 1);
  } catch (const std::exception& e) {
    Announce(e.what());
  }
  const bool difference = Difference1->isChecked() && beside_.Count() > 0;
  Views->SetCount(1 + beside_.Count() + (difference ? 1 : 0));
  for (int i = 0; i < beside_.Count(); ++i) {
    const LinkedViews::View& shown = beside_.At(i);
    FrameView* view = Views->At(i + 1).view;
    view->SetNote(QString::fromStdString(shown.missing));
    if (!shown.shown.picture) view->setFixedSize(MainImage->size());
    view->Display(shown.shown.picture, zoomSixteenths_);
    Views->SetTitle(i + 1, QString::fromStdString(shown.name),
                    QString::fromStdString(shown.missing));
  }
  if (difference) {
    ShowDifference(1 + beside_.Count());
  } else {
    difference_.reset();
    differenceOf_ = {};
  }
  Views->AlignToFirst();
}

// Made again only when either frame shown changed.
void TMainWin::ShowDifference(int pane) {
  const std::shared_ptr<const FramePicture> a = cursor_.SharedPicture();
  const std::shared_ptr<const FramePicture> b = beside_.At(0).shown.picture;
  FrameView* view = Views->At(pane).view;
  const QString title =
      QString::fromStdString(sequence_.RunName(1) + " \u2212 " + sequence_.RunName(0));
  if (!a || !a->h || !b || !b->h) {
    difference_.reset();
    differenceOf_ = {};
    const std::string missing = b ? "No frame of " + sequence_.RunName(0) : beside_.At(0).missing;
    view->SetNote(QString::fromStdString(missing));
    view->setFixedSize(MainImage->size());
    view->Display(nullptr, zoomSixteenths_);
    Views->SetTitle(pane, title, QString::fromStdString(missing));
    return;
  }
  if (!difference_ || differenceOf_ != std::pair(a, b)) {
    difference_ = DifferenceOf(*a, GridGeometry::Of(sequence_.RunGeoref(0)), *b,
                               GridGeometry::Of(sequence_.RunGeoref(1)), kDefaultTolerance, &pool_);
    differenceOf_ = {a, b};
  }
  if (!differenceLegend_) {
    differenceLegend_ = new DifferenceLegend;
    Views->SetLegend(pane, differenceLegend_);
  }
  differenceLegend_->SetRange(difference_->range);
  view->SetNote(QString());
  view->Display(std::make_shared<const FramePicture>(difference_->picture), zoomSixteenths_);
  Views->SetTitle(pane, title, QString());
}

void TMainWin::DifferenceClick() {
  ViewRuns();
  FormPaint();
}

void TMainWin::ViewRuns() {
  std::vector<ViewedRun> runs;
  // The difference takes the last view while it is shown.
  Difference1->setEnabled(sequence_.RunCount() > 1);
  if (!Difference1->isEnabled()) Difference1->setChecked(false);
  const int32_t room = ViewGrid::kMostViews - (Difference1->isChecked() ? 1 : 0);
  const int32_t shown = std::min<int32_t>(sequence_.RunCount(), room);
  for (int32_t r = 1; r < shown; ++r) {
    runs.push_back({sequence_.RunName(r), sequence_.Times(r),
                    [this, r](int32_t k) { return sequence_.PictureOf(r, k); },
                    [this, r](int32_t from, int step) { sequence_.Prefetch(r, from, step); }});
  }
  beside_.SetRuns(std::move(runs));
  panels_.back()->setToolTip(QString());
  flood_->ShowRuns();
  if (shown > 0) Views->SetTitle(0, QString::fromStdString(sequence_.RunName(0)), QString());
  if (sequence_.RunCount() > shown)
    Announce("The views show the first " + std::to_string(shown) + " runs");
}

// The runs are compared where the map is the same: run 0's cell centre.
std::string TMainWin::RunsReadoutAt(int32_t col, int32_t row, int32_t x, int32_t y) {
  const MapPoint at = GridGeometry::Of(sequence_.FramesGeoref()).CentreOf({col, row});
  std::vector<RunDepth> depths;
  std::string lines;
  for (int32_t r = 0; r <= beside_.Count(); ++r) {
    const FramePicture* picture =
        r == 0 ? cursor_.Picture() : beside_.At(r - 1).shown.picture.get();
    RunDepth depth{sequence_.RunName(r), RunDepth::State::NoFrame};
    if (picture) {
      const std::optional<Workspace::RunCell> cell = sequence_.CellAt(r, *picture, at);
      depth.state = !cell     ? RunDepth::State::Outside
                    : cell->h ? RunDepth::State::Value
                              : RunDepth::State::NoData;
      if (cell && cell->h) depth.h = *cell->h;
    }
    lines += (lines.empty() ? "" : "\n") + RunDepthText(depth);
    depths.push_back(std::move(depth));
  }
  panels_.back()->setToolTip(QString::fromStdString(lines));
  const std::string terrain = sequence_.ReadoutAt(nullptr, zoomSixteenths_, x, y).Value;
  const Grid* difference = difference_ ? difference_->picture.h.get() : nullptr;
  const std::string change = difference && difference->Covers(row, col)
                                 ? DifferenceReadoutText(difference->At(row, col))
                                 : std::string();
  return RunsReadoutText(depths, "  ", change + terrain);
}

}  // namespace qm
