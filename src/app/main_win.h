// The viewer's one window. It maps the user's actions to the frame sequence
// and shows what the sequence holds; every decision about the data lives in
// the core.
#pragma once

#include <QMainWindow>
#include <QPoint>
#include <QPointer>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "app/animation_dialog.h"
#include "app/animation_runner.h"
#include "app/error_display.h"
#include "app/file_chooser.h"
#include "app/file_drop.h"
#include "app/folder_watch.h"
#include "app/frame_cursor.h"
#include "app/frame_view.h"
#include "app/linked_views.h"
#include "app/load_runner.h"
#include "app/playback_timer.h"
#include "app/variable_chooser.h"
#include "app/window_settings.h"
#include "core/compare/difference_picture.h"
#include "core/flood/hazard_maps.h"
#include "core/follow/folder_follower.h"
#include "core/hazard/hazard_rating.h"
#include "core/sequence/playback.h"
#include "core/sequence/quantity_picture.h"
#include "core/sequence/workspace.h"
#include "core/work/thread_pool.h"
#include "qtsupport/collator_order.h"

class QAction;
namespace qm {
class FloodDocks;
}
class QComboBox;
class QLabel;
class QMenu;
class QMenuBar;
class QScrollArea;
class QStatusBar;
class QToolBar;
class QToolButton;
class QTimer;

namespace qm {

class FrameBar;
class LegendDock;
class StatusLine;
class StatusPanel;
class DifferenceLegend;
class ViewGrid;

// What the window asks of the outside world; tests script it. Null members
// get the real dialogs, message box, clock and the user's settings.
struct WindowServices {
  std::unique_ptr<FileChooser> Chooser;
  std::unique_ptr<VariableChooser> Variables;  // none: a dialog
  std::unique_ptr<MessageSink> Errors;
  std::unique_ptr<PlaybackClock> Clock;
  std::unique_ptr<AnimationAsker> Animation;
  std::unique_ptr<DropQuestion> Drops;
  std::unique_ptr<QSettings> Settings;
};

inline constexpr int kStatusPanels = 5;

class TMainWin : public QMainWindow {
  Q_OBJECT

 public:
  explicit TMainWin(WindowServices services = {}, QWidget* parent = nullptr);
  ~TMainWin() override;

  // Start-up: the terrain first, then the frames, as if chosen in the dialogs.
  void OpenAtStart(const std::optional<QString>& terrain, const QStringList& frames);
  // Start-up: each further run (--run) after the first, as if added by File > Add Run.
  void AddRunsAtStart(const QList<QStringList>& runs);
  // The memory for frames held at once (none: a share of what is free).
  void SetCacheMemory(std::optional<uint64_t> bytes) { sequence_.SetMemoryBytes(bytes); }
  // Closing the window ends the program: the frames are then let go without
  // freeing them block by block.
  void EndProgramOnClose() { closeEndsProgram_ = true; }
  // The variable read from files that hold several (--variable).
  void SetVariable(const QString& name) { sequence_.SetVariable(name.toStdString()); }
  void SetTimeSettings(const TimeSettings& settings) { sequence_.SetTimeSettings(settings); }
  // Shows a message through the error display, with the full-stop rule.
  void ShowError(const QString& message);

  const Workspace& Sequence() const { return sequence_; }
  const FrameCursor& Cursor() const { return cursor_; }
  int32_t ZoomSixteenths() const { return zoomSixteenths_; }
  float FrameRate() const { return frameRate_; }
  QString PanelText(int panel) const;
  LoadRunner& Loader() { return *loader_; }
  bool Playing() const { return playback_->Running(); }
  AnimationRunner& Animation() { return *animation_; }

  // Follow (View > Follow, --follow): the window watches the folder of its
  // frames. Without frames it starts with the next Open.
  void StartFollowing();
  // OpenAtStart, then Follow. The newest file may still be being written:
  // when the frames do not open, they open without it and it joins later;
  // a single file that does not open yet opens once complete.
  void OpenFollowingAtStart(const std::optional<QString>& terrain, QStringList frames);
  void StopFollowing();
  // View > Arrows from the start (--arrows).
  void ShowArrowsAtStart();
  // The debris factor and class scheme of the readout's hazard.
  void SetHazardRule(double debrisFactor, HazardScheme scheme);
  bool Following() const { return follower_ != nullptr; }
  void SetFollowTiming(const FollowTiming& timing);  // --settle
  FolderWatch& FollowWatch() { return *folderWatch_; }

 signals:
  // A run joined or run 0 was opened anew: views of the runs follow.
  void RunsChanged();

 public slots:
  void ExitClick();
  void LoadFile();
  void AddRunClick();
  void FormPaint();
  void FitImageToGrid();
  void ZoomInButtonClick();
  void ZoomOutButtonClick();
  void LoadDEMClick();
  void OpenUrlClick();  // File > Open URL...
  void MainImageMouseMove(int32_t x, int32_t y);
  void FileListBoxChange();
  void BackBtnClick();
  void FwdBtnClick();
  void PlayBtnClick();
  void FPSBoxChange();
  void FormClose();
  void RefreshBtnClick();
  void ExportAnimationClick();
  void FollowClick();
  void FollowLook();
  void ArrowsClick();
  void TracesClick();
  void DifferenceClick();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  // Tests and benchmarks reach the controls through it (main_win_test_access.h).
  friend class TMainWinTestAccess;

  // The controls, under the names of the window's design.
  QMenuBar* MainMenu;
  QMenu* File;
  QAction* Open1;
  QAction* OpenUrl1;
  QAction* AddRun1;  // File > Add Run
  QAction* LoadDEM;
  QAction* ExportAnimation1;
  QAction* Exit1;
  QMenu* View;
  QAction* Follow1;
  QAction* Arrows1;      // View > Arrows
  QAction* Traces1;      // View > Traces
  QAction* Difference1;  // View > Difference (B - A)
  QStatusBar* StatusBar;
  QToolBar* MainToolBar;
  QToolButton* ZoomInButton;
  QToolButton* ZoomOutButton;
  QComboBox* FileListBox;
  QToolButton* BackBtn;
  QToolButton* PlayBtn;
  QToolButton* FwdBtn;
  QComboBox* FPSBox;
  QLabel* Label1;
  QLabel* ShowLabel;   // "Show:"
  QComboBox* ShowBox;  // the quantity the frames show
  QToolButton* RefreshBtn;
  QToolButton* FollowBtn;
  StatusLine* StatusPanels;   // every panel below, giving way in a narrow window
  StatusPanel* NoticeStatus;  // what a command just did or refused
  StatusPanel* FollowStatus;
  StatusPanel* CrsStatus;     // the frames' coordinate system
  StatusPanel* LonLatStatus;  // longitude and latitude under the pointer
  StatusPanel* CacheStatus;   // why the cache folder is not used, when it is not
  QScrollArea* ScrollBox;
  FrameView* MainImage;
  ViewGrid* Views;  // MainImage's and the views beside it

  // Beyond the design: the View menu's zoom and legend items and the Frames
  // menu with the keyboard's
  // commands, the frame bar under the tool bar and the legend.
  QAction* ZoomInItem;
  QAction* ZoomOutItem;
  QAction* ActualSizeItem;
  QAction* FitToWindowItem;
  QAction* RefreshItem;
  QMenu* FramesMenu;
  QAction* PreviousItem;
  QAction* NextItem;
  QAction* FirstItem;
  QAction* LastItem;
  QAction* PlayItem;
  FrameBar* FrameSliderBar;
  LegendDock* Legend;

  // Layout, in the order of the window's design.
  void BuildMenu();
  void BuildToolBar();
  void BuildImageArea();
  void BuildStatusBar();
  void SetTabOrder();
  void BindEvents();
  void BuildDesktop();  // main_win_desktop.cpp
  void BindDesktop();
  void RestoreWindow();
  void SaveWindow();
  void OpenStartFiles(const std::optional<QString>& terrain, const QStringList& frames);
  // After the files given at start: the kept zoom, and the first window's size.
  void ShowAtStart();

  // Runs a handler to its end; whatever it throws goes to the error display.
  void Guarded(const std::function<void()>& handler);
  // Connects a control's event to a handler, through Guarded.
  template <typename Sender, typename Signal>
  void Bind(Sender* sender, Signal signal, void (TMainWin::*handler)()) {
    connect(sender, signal, this,
            [this, handler] { Guarded([this, handler] { (this->*handler)(); }); });
  }

  // The loading commands once their files are known.
  void AnimationFinished(bool cancelled, const QString& error);
  void RefuseWhileAnimating() const;
  // Whether the frames opened; a refusal keeps what was open.
  bool OpenFrames(const QStringList& paths);
  bool AddRunFrom(const QStringList& paths);
  void RefreshOtherRuns();
  void LoadTerrainFrom(const QString& path);
  bool RunLoad(const LoadRunner::Command& command);
  void AnnounceNotes();
  void Remember(const QString& chosenFile, Dialog dialog);
  QString StartFolder(Dialog dialog) const;
  void FillFileList();
  void SelectCurrentInList();
  void SetPanel(int panel, const std::string& text);
  void SetPanelText(int panel, const std::string& text);
  void FitStatusBar();
  // Says in the status bar what a command did or refused; it stays a while.
  void Announce(const std::string& text);
  // The Play button, its tip and name and the Frames menu say what a press does.
  void ShowPlayState(bool playing);
  // The tool buttons' tips name the keys of their commands.
  void AddShortcutsToHints();
  // Enter or Escape in the Frames/s box: the keys go back to the view, and
  // the box shows the rate in use.
  void HandFocusToView();
  // The pointer readout again for the frame now shown, where the pointer rests.
  void UpdateReadout();
  void ShowReadoutAt(int32_t x, int32_t y);
  void PointerLeft();  // no cell is under the pointer: the readout is cleared
  void ShowPlaybackFrame(int32_t frame);
  // The velocity of the frame shown, when arrows or traces are on.
  VelocityCells ShownVelocity();
  // The velocity of the frame shown, read once for each frame.
  VelocityCells VelocityOfShown();
  // The readout's speed, direction, rating and class of the cell, if any.
  std::string FlowReadoutAt(int32_t col, int32_t row);
  float DepthAt(int32_t col, int32_t row);
  // The flood or hazard map shown in place of the frame, picked from the
  // frame list.
  std::shared_ptr<const FramePicture> FloodMapShown();
  // The current frame as the quantity chosen under "Show:".
  std::shared_ptr<const FramePicture> QuantityShown();
  // The "Show:" box, panel 0 and the quantity shown after a load.
  void SyncQuantities();
  void QuantityPicked(int index);
  // The run's hazard maps, made again when its frames have changed. Throws
  // LoadError naming a frame without its velocity.
  const HazardMaps& HazardMapsOfRun();
  Readout HazardMapReadoutAt(int32_t x, int32_t y);
  void FollowNewSequence();
  // The one file given at start is still being written: it opens once it is
  // complete, and following goes on from there.
  void WaitForStartFile(const QString& path);
  void Watch(std::unique_ptr<FolderFollower> follower);
  // What a look found: merged into the sequence; before any frame, opened
  // as the sequence (true when it opened).
  void MergeWhatCame(int64_t now);
  bool OpenWhenComplete(int64_t now);
  // Asks which variable to read when one of `paths` holds several and the
  // one chosen before is not among them; false when the user cancels.
  bool ChooseVariable(const std::vector<std::string>& paths);
  std::string FollowStatusText() const;
  void ShowFollowStatus(const std::string& text);
  void ShowCacheNote();

  // The views beside the first (main_win_views.cpp).
  void BindView(int pane);
  void ViewMouseMove(FrameView* view, int32_t x, int32_t y);
  // The pointer at `at` (pixels of the first view) over view `pointerPane_`:
  // a cross in every other view; none: in no view.
  void MarkPointer(std::optional<QPoint> at);
  // Each view beside the first takes its run's frame for the cursor's and
  // shows it at the first view's size and zoom.
  void ShowBeside();
  // B - A of the first two runs' frames shown, in view `pane`.
  void ShowDifference(int pane);
  // A run joined or run 0 was opened anew: one view for each run, up to
  // four, shown at the next paint.
  void ViewRuns();
  // Every run's depth at the cell of run 0 under the pointer, one line per
  // run (the panel's tip), then the terrain.
  std::string RunsReadoutAt(int32_t col, int32_t row, int32_t x, int32_t y);

  // The frame bar, the legend and the list's tooltip follow what is shown.
  void SyncDesktop();
  // Zooms to `zoom` keeping the image point under `anchor` (viewport pixels).
  void ZoomKeeping(QPoint anchor, int32_t zoom);
  QPoint ViewCentre() const;
  void ActualSizeClick();
  void FitToWindowClick();
  void FirstFrameClick();
  void LastFrameClick();
  void ShowPicked(int32_t frame);
  void DropFiles(const QStringList& paths);

  WindowServices services_;
  WindowSettings settings_;
  ThreadPool pool_;
  Workspace sequence_;
  FrameCursor cursor_{sequence_};
  LinkedViews beside_;  // the views beside the first, one run each
  // The difference shown and the two pictures it is of, while they stay.
  std::optional<DifferencePicture> difference_;
  std::pair<std::shared_ptr<const FramePicture>, std::shared_ptr<const FramePicture>> differenceOf_;
  QPointer<DifferenceLegend> differenceLegend_;
  // The velocity read for the frame shown, and which frame of which load.
  VelocityCells shownVelocity_;
  double debrisFactor_ = kDefaultDebrisFactor;
  HazardScheme hazardScheme_ = HazardScheme::Uk;
  std::pair<int32_t, uint64_t> velocityOf_{-1, 0};
  CollatorOrder order_;
  LoadRunner* loader_ = nullptr;
  AnimationRunner* animation_ = nullptr;
  AnimationRequest lastAnimation_;
  std::array<StatusPanel*, kStatusPanels> panels_{};
  QTimer* noticeTimer_ = nullptr;
  int32_t zoomSixteenths_ = FrameView::kUnitZoom;
  float frameRate_ = 10.0f;
  QString lastChosen_;
  QString lastAddress_;  // of File > Open URL, shown by it again
  PlaybackTimer* playback_ = nullptr;
  // Where the readout was last taken, in the scroll box's viewport: the place
  // on screen stays while the picture zooms or scrolls beneath it.
  std::optional<QPoint> pointer_;
  int pointerPane_ = 0;  // the view the pointer is over
  bool closePending_ = false;
  bool firstRun_ = false;            // no window size kept yet
  std::optional<int32_t> keptZoom_;  // from the last run, until the start's files show
  bool closeEndsProgram_ = false;
  std::optional<FloodMap> shownMap_;
  std::optional<HazardMap> shownHazard_;
  // The hazard maps, made when one is first shown, and of which frames.
  std::shared_ptr<const HazardMaps> hazardMaps_;
  uint64_t hazardOf_ = 0;
  // Files of frames that the latest Refresh found gone: their frames keep
  // their last good picture, as Follow keeps them.
  std::vector<std::string> goneFiles_;
  std::shared_ptr<const FramePicture> mapPicture_;  // of shownMap_, made when first shown
  // What the frames show ("Show:"), and its picture of the current frame.
  Quantity shownQuantity_ = Quantity::Depth;
  std::vector<Quantity> quantities_;  // to choose from, as the box lists them
  std::shared_ptr<const FramePicture> quantityPicture_;
  struct QuantityFrame {
    Quantity quantity = Quantity::Depth;
    int32_t frame = -1;
    uint64_t generation = 0;
    const Grid* terrain = nullptr;
    bool operator==(const QuantityFrame&) const = default;
  };
  QuantityFrame quantityFrame_;  // what quantityPicture_ shows
  FloodDocks* flood_ = nullptr;
  FolderWatch* folderWatch_ = nullptr;
  std::unique_ptr<FolderFollower> follower_;
  FollowTiming followTiming_;
  std::string lastTimeout_;  // shown until something else happens
  bool followPending_ = false;
};

}  // namespace qm
