// The flood's plots beside the map: the hydrograph of pinned cells (click a
// cell or press H over it) and the profile along a line (Shift+drag), both
// following the frame shown, with their marks drawn over the map.
#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "core/flood/pinned_cells.h"
#include "core/flood/profile.h"
#include "core/hazard/hazard_rating.h"
#include "core/sequence/run_quantities.h"
#include "core/time/time_scale.h"

class QComboBox;
class QDockWidget;
class QMainWindow;
class QWidget;

namespace qm {

class FrameCursor;
class Workspace;
class FrameView;
class PlotView;
class MapMarks;

class FloodDocks : public QObject {
  Q_OBJECT

 public:
  FloodDocks(QMainWindow* window, FrameView* view, const Workspace& sequence,
             const FrameCursor& cursor, std::function<int32_t()> zoomSixteenths);
  ~FloodDocks() override;

  // After anything that may have changed the frames or the frame shown.
  void Update();
  // A run joined or went: the hydrograph has a line for each run.
  void ShowRuns();
  // The debris factor of the hydrograph's hazard rating.
  void SetDebrisFactor(double debrisFactor);

  // The user's gestures, in view pixels.
  void TogglePinAt(QPoint pixel);
  void ProfileBetween(QPointF from, QPointF to);

  QDockWidget* HydrographDock() const { return hydrographDock_; }
  QDockWidget* ProfileDock() const { return profileDock_; }
  PlotView* HydrographPlot() const { return hydrograph_; }
  PlotView* ProfileHPlot() const { return profileH_; }
  PlotView* ProfileZPlot() const { return profileZ_; }
  PlotView* ProfileVPlot() const { return profileV_; }
  // What the hydrograph plots: depth, speed or hazard rating (the last two
  // only where the run has velocity).
  QComboBox* HydrographQuantity() const { return quantity_; }
  const PinnedCells& Pins() const { return pins_; }
  std::string HydrographCsvText() const;
  std::string ProfileCsvText() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // `beside`, if any, goes to the right of the dock's menu button.
  QDockWidget* MakeDock(const QString& title, const QString& name, QWidget* plots,
                        const std::function<std::string()>& csv, QWidget* beside = nullptr);
  // The pins' series with their speed and rating where the run has velocity.
  std::vector<Hydrograph> PinnedSeries(bool withFlow) const;
  // The velocity of the frame shown, read once a frame; none when it has none.
  const VelocityCells& ShownVelocity();
  std::optional<CellIndex> CellAtPixel(QPoint pixel) const;
  MapPoint MapAtPixel(QPointF pixel) const;
  void ShowHydrograph();
  // Where the current frame sits on the hydrograph's axis: its model time,
  // else its number from 1.
  double CurrentFrameX() const;
  // One time axis for every run's lines; none: by frame number.
  std::optional<std::vector<TimeScale>> RunsTimeScale() const;
  void ShowProfile();
  void MarkTheMap();

  QMainWindow* window_;
  FrameView* view_;
  const Workspace& sequence_;
  const FrameCursor& cursor_;
  std::function<int32_t()> zoom_;
  QDockWidget* hydrographDock_ = nullptr;
  QDockWidget* profileDock_ = nullptr;
  PlotView* hydrograph_ = nullptr;
  PlotView* profileH_ = nullptr;
  PlotView* profileZ_ = nullptr;
  PlotView* profileV_ = nullptr;
  QComboBox* quantity_ = nullptr;
  double debrisFactor_ = kDefaultDebrisFactor;
  VelocityCells velocity_;
  std::pair<int32_t, uint64_t> velocityOf_{-1, 0};
  MapMarks* marks_ = nullptr;
  PinnedCells pins_;
  std::optional<std::pair<MapPoint, MapPoint>> line_;
  std::optional<QPointF> dragFrom_;
  std::optional<QPointF> dragTo_;
  std::optional<QPoint> pressedAt_;
  QPoint pointer_;
  uint64_t framesSeen_ = 0;  // the frames' generation when last shown
};

}  // namespace qm
