// The viewer's one window. It maps the user's actions to the frame sequence
// and shows what the sequence holds; every decision about the data lives in
// the core.
#pragma once

#include <QMainWindow>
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
#include "app/folder_watch.h"
#include "app/frame_view.h"
#include "app/load_runner.h"
#include "core/follow/folder_follower.h"
#include "core/sequence/frame_sequence.h"
#include "core/sequence/playback.h"
#include "core/work/thread_pool.h"
#include "qtsupport/collator_order.h"

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QMenuBar;
class QScrollArea;
class QStatusBar;
class QToolBar;
class QToolButton;

namespace qm {

// What the window asks of the outside world; tests script it. Null members
// get the real dialogs, message box and clock.
struct WindowServices {
  std::unique_ptr<FileChooser> Chooser;
  std::unique_ptr<MessageSink> Errors;
  std::unique_ptr<PlaybackClock> Clock;
  std::unique_ptr<AnimationAsker> Animation;
};

inline constexpr int kStatusPanels = 5;

class TMainWin : public QMainWindow {
  Q_OBJECT

 public:
  explicit TMainWin(WindowServices services = {}, QWidget* parent = nullptr);
  ~TMainWin() override;

  // Start-up: the terrain first, then the frames, as if chosen in the dialogs.
  void OpenAtStart(const std::optional<QString>& terrain, const QStringList& frames);
  // The memory for frames held at once (none: a share of what is free).
  void SetCacheMemory(std::optional<uint64_t> bytes) { sequence_.SetMemoryBytes(bytes); }
  // Shows a message through the error display, with the full-stop rule.
  void ShowError(const QString& message);

  const FrameSequence& Sequence() const { return sequence_; }
  int32_t ZoomSixteenths() const { return zoomSixteenths_; }
  float FrameRate() const { return frameRate_; }
  QString PanelText(int panel) const;
  LoadRunner& Loader() { return *loader_; }
  AnimationRunner& Animation() { return *animation_; }

  // Follow (View > Follow, --follow): the window watches the folder of its
  // frames. Without frames it starts with the next Open.
  void StartFollowing();
  // OpenAtStart, then Follow. The newest file may still be being written:
  // when the frames do not open, they open without it and it joins later.
  void OpenFollowingAtStart(const std::optional<QString>& terrain, QStringList frames);
  void StopFollowing();
  bool Following() const { return follower_ != nullptr; }
  void SetFollowTiming(const FollowTiming& timing);  // --settle
  FolderWatch& FollowWatch() { return *folderWatch_; }

 public slots:
  void ExitClick();
  void LoadFile();
  void FormPaint();
  void FitImageToGrid();
  void ZoomInButtonClick();
  void ZoomOutButtonClick();
  void LoadDEMClick();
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

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  // Tests and benchmarks reach the controls through it (main_win_test_access.h).
  friend class TMainWinTestAccess;

  // The controls, under the names of the window's design.
  QMenuBar* MainMenu;
  QMenu* File;
  QAction* Open1;
  QAction* LoadDEM;
  QAction* ExportAnimation1;
  QAction* Exit1;
  QMenu* View;
  QAction* Follow1;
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
  QToolButton* RefreshBtn;
  QToolButton* FollowBtn;
  QLabel* FollowStatus;
  QScrollArea* ScrollBox;
  FrameView* MainImage;

  // Layout, in the order of the window's design.
  void BuildMenu();
  void BuildToolBar();
  void BuildImageArea();
  void BuildStatusBar();
  void SetTabOrder();
  void BindEvents();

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
  void OpenFrames(const QStringList& paths);
  void LoadTerrainFrom(const QString& path);
  bool RunLoad(const LoadRunner::Command& command);
  void Remember(const QString& chosenFile);
  QString StartFolder() const;
  void FillFileList();
  void SelectCurrentInList();
  void SetPanel(int panel, const std::string& text);
  void FollowNewSequence();
  std::string FollowStatusText() const;
  void ShowFollowStatus(const std::string& text);

  WindowServices services_;
  ThreadPool pool_;
  FrameSequence sequence_;
  CollatorOrder order_;
  LoadRunner* loader_ = nullptr;
  AnimationRunner* animation_ = nullptr;
  AnimationRequest lastAnimation_;
  std::array<QLabel*, kStatusPanels> panels_{};
  int32_t zoomSixteenths_ = FrameView::kUnitZoom;
  float frameRate_ = 10.0f;
  QString lastChosen_;
  bool closePending_ = false;
  FolderWatch* folderWatch_ = nullptr;
  std::unique_ptr<FolderFollower> follower_;
  FollowTiming followTiming_;
  std::string lastTimeout_;  // shown until something else happens
  bool followPending_ = false;
};

}  // namespace qm
