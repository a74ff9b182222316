// The views side by side: each shows one run at the moment the first view
// shows, at one zoom and scroll, with one pointer.
#include <QScrollArea>
#include <algorithm>
#include <exception>

#include "app/flood_docks.h"
#include "app/main_win.h"
#include "app/status_line.h"
#include "app/view_grid.h"
#include "app/view_mouse.h"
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
  Views->SetCount(1 + beside_.Count());
  for (int i = 0; i < beside_.Count(); ++i) {
    const LinkedViews::View& shown = beside_.At(i);
    FrameView* view = Views->At(i + 1).view;
    view->SetNote(QString::fromStdString(shown.missing));
    if (!shown.shown.picture) view->setFixedSize(MainImage->size());
    view->Display(shown.shown.picture, zoomSixteenths_);
    Views->SetTitle(i + 1, QString::fromStdString(shown.name),
                    QString::fromStdString(shown.missing));
  }
  Views->AlignToFirst();
}

void TMainWin::ViewRuns() {
  std::vector<ViewedRun> runs;
  const int32_t shown = std::min<int32_t>(sequence_.RunCount(), ViewGrid::kMostViews);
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
  return RunsReadoutText(depths, "  ", terrain);
}

}  // namespace qm
