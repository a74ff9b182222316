// What makes the window a desktop viewer beyond its design: the keyboard's
// commands in the View and Frames menus, the frame bar, the legend, the mouse
// wheel and middle button on the image, dropped files and remembered settings.
#include <QAction>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QToolButton>
#include <algorithm>

#include "app/flood_docks.h"
#include "app/frame_bar.h"
#include "app/hint_text.h"
#include "app/legend_dock.h"
#include "app/main_win.h"
#include "app/user_locale.h"
#include "app/view_mouse.h"
#include "core/flood/flood_map_image.h"
#include "core/flood/hazard_map_image.h"
#include "core/sequence/legend_ranges.h"
#include "core/text/frame_label.h"
#include "core/text/rate_text.h"
#include "core/text/zoom_text.h"
#include "core/view/zoom_anchor.h"
#include "core/view/zoom_fit.h"

namespace qm {

namespace {

// The menu owns the action it adds, so the returned pointer needs no delete. The object name must
// be plain Latin-1.
QAction* Item(QMenu* menu, const char* name, const QString& text,
              const QList<QKeySequence>& shortcuts) {
  QAction* item = menu->addAction(text);
  item->setObjectName(QString::fromLatin1(name));
  item->setShortcuts(shortcuts);
  return item;
}

constexpr double kMostOfTheScreen = 0.8;
constexpr int32_t kSmallestCols = 300;  // the bundled sample
constexpr int32_t kSmallestRows = 200;

// Clamps in 64 bits before narrowing, so a far-off value cannot wrap in the cast. With a bar from
// 0 to 500, -40 gives 0 and 620 gives 500.
int ClampedTo(const QScrollBar* bar, int64_t value) {
  return static_cast<int>(std::clamp<int64_t>(value, bar->minimum(), bar->maximum()));
}

}  // namespace

void TMainWin::BuildDesktop() {
  View->addSeparator();
  ZoomInItem =
      Item(View, "ZoomInItem", QStringLiteral("Zoom &In"),
           {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
  ZoomOutItem = Item(View, "ZoomOutItem", QStringLiteral("Zoom &Out"),
                     {QKeySequence(Qt::CTRL | Qt::Key_Minus)});
  ActualSizeItem = Item(View, "ActualSizeItem", QStringLiteral("&Actual Size"),
                        {QKeySequence(Qt::CTRL | Qt::Key_0)});
  FitToWindowItem = Item(View, "FitToWindowItem", QStringLiteral("&Fit to Window"),
                         {QKeySequence(Qt::CTRL | Qt::Key_9)});
  View->addSeparator();
  RefreshItem = Item(View, "RefreshItem", QStringLiteral("&Refresh"), {QKeySequence(Qt::Key_F5)});
  View->addSeparator();

  FramesMenu = MainMenu->addMenu(QStringLiteral("F&rames"));
  FramesMenu->setObjectName(QStringLiteral("FramesMenu"));
  PreviousItem = Item(FramesMenu, "PreviousItem", QStringLiteral("&Previous Frame"),
                      {QKeySequence(Qt::Key_Left), QKeySequence(Qt::Key_PageUp)});
  NextItem = Item(FramesMenu, "NextItem", QStringLiteral("&Next Frame"),
                  {QKeySequence(Qt::Key_Right), QKeySequence(Qt::Key_PageDown)});
  FirstItem =
      Item(FramesMenu, "FirstItem", QStringLiteral("&First Frame"), {QKeySequence(Qt::Key_Home)});
  LastItem =
      Item(FramesMenu, "LastItem", QStringLiteral("&Last Frame"), {QKeySequence(Qt::Key_End)});
  FramesMenu->addSeparator();
  PlayItem = Item(FramesMenu, "PlayItem", QStringLiteral("&Play"), {QKeySequence(Qt::Key_Space)});

  addToolBarBreak(Qt::TopToolBarArea);
  FrameSliderBar = new FrameBar(this);
  addToolBar(Qt::TopToolBarArea, FrameSliderBar);

  Legend = new LegendDock(this);
  addDockWidget(Qt::RightDockWidgetArea, Legend);
  Legend->toggleViewAction()->setObjectName(QStringLiteral("LegendItem"));
  View->addAction(Legend->toggleViewAction());
  QAction* hydrograph = flood_->HydrographDock()->toggleViewAction();
  hydrograph->setText(QStringLiteral("&Hydrograph"));
  hydrograph->setObjectName(QStringLiteral("HydrographItem"));
  View->addAction(hydrograph);
  QAction* profile = flood_->ProfileDock()->toggleViewAction();
  profile->setText(QStringLiteral("P&rofile"));
  profile->setObjectName(QStringLiteral("ProfileItem"));
  View->addAction(profile);

  new ViewMouse(ScrollBox, MainImage);
  setAcceptDrops(true);
  AddShortcutsToHints();
  SyncDesktop();
}

void TMainWin::AddShortcutsToHints() {
  const std::pair<QToolButton*, QAction*> commands[] = {
      {ZoomInButton, ZoomInItem}, {ZoomOutButton, ZoomOutItem}, {BackBtn, PreviousItem},
      {PlayBtn, PlayItem},        {FwdBtn, NextItem},           {RefreshBtn, RefreshItem}};
  for (const auto& [button, command] : commands)
    button->setToolTip(HintWithShortcut(button->accessibleName(), command));
  FollowBtn->setAccessibleName(QStringLiteral("Follow"));
  FPSBox->setAccessibleName(QStringLiteral("Frames per second"));
  FileListBox->setAccessibleName(QStringLiteral("Frame shown"));
  // The bars' own buttons for what does not fit.
  for (QToolButton* more : findChildren<QToolButton*>(QStringLiteral("qt_toolbar_ext_button")))
    more->setAccessibleName(QStringLiteral("More tools"));
  for (QToolButton* more : findChildren<QToolButton*>(QStringLiteral("qt_menubar_ext_button")))
    more->setAccessibleName(QStringLiteral("More menus"));
}

void TMainWin::BindDesktop() {
  Bind(ZoomInItem, &QAction::triggered, &TMainWin::ZoomInButtonClick);
  Bind(ZoomOutItem, &QAction::triggered, &TMainWin::ZoomOutButtonClick);
  Bind(ActualSizeItem, &QAction::triggered, &TMainWin::ActualSizeClick);
  Bind(FitToWindowItem, &QAction::triggered, &TMainWin::FitToWindowClick);
  Bind(RefreshItem, &QAction::triggered, &TMainWin::RefreshBtnClick);
  Bind(PreviousItem, &QAction::triggered, &TMainWin::BackBtnClick);
  Bind(NextItem, &QAction::triggered, &TMainWin::FwdBtnClick);
  Bind(FirstItem, &QAction::triggered, &TMainWin::FirstFrameClick);
  Bind(LastItem, &QAction::triggered, &TMainWin::LastFrameClick);
  Bind(PlayItem, &QAction::triggered, &TMainWin::PlayBtnClick);
  connect(playback_, &PlaybackTimer::RunningChanged, this, &TMainWin::ShowPlayState);
  connect(FPSBox->lineEdit(), &QLineEdit::returnPressed, this, &TMainWin::HandFocusToView);
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), FPSBox);
  escape->setContext(Qt::WidgetWithChildrenShortcut);
  connect(escape, &QShortcut::activated, this, &TMainWin::HandFocusToView);
  connect(FrameSliderBar, &FrameBar::QuantityPicked, this, &TMainWin::QuantityPicked);
  connect(FrameSliderBar, &FrameBar::FramePicked, this,
          [this](int frame) { Guarded([this, frame] { ShowPicked(frame); }); });
  connect(Legend->toggleViewAction(), &QAction::triggered, this,
          [this](bool visible) { settings_.SetLegendVisible(visible); });
  auto* mouse = ScrollBox->findChild<ViewMouse*>();
  connect(mouse, &ViewMouse::ZoomSteps, this, [this](int steps, QPoint anchor) {
    Guarded([this, steps, anchor] { ZoomKeeping(anchor, SteppedZoom(zoomSixteenths_, steps)); });
  });
}

// ---- what is shown ----

void TMainWin::SyncDesktop() {
  const int32_t count = sequence_.FrameCount();
  const int32_t current = cursor_.Frame();
  const bool named = current >= 0 && current < count;
  const std::string path = named ? sequence_.FileNames()[static_cast<std::size_t>(current)] : "";
  const std::string inFile =
      named ? sequence_.FrameRefs()[static_cast<std::size_t>(current)].label : "";
  const bool gone = std::find(goneFiles_.begin(), goneFiles_.end(), path) != goneFiles_.end();
  const std::string note = follower_ ? follower_->FrameNote(path)
                           : gone    ? FolderFollower::kGoneNote
                                     : std::string();
  // A flood map stands for all frames, so the label names it, not a frame.
  const std::string label =
      shownMap_ ? std::string(FloodMapEntryName(*shownMap_))
      : shownHazard_
          ? HazardMapEntryName(*shownHazard_, hazardScheme_)
          : FrameLabel(current, count, path, inFile, sequence_.Times().Text(current)) + note;
  FrameSliderBar->Show(count, current, label, ZoomPercentText(zoomSixteenths_));
  LegendRanges ranges = shownMap_ || shownHazard_ ? LegendRangesOf(sequence_)
                                                  : QuantityLegend(sequence_, shownQuantity_);
  if (shownMap_) ranges = FloodMapLegend(*shownMap_, count, ranges, sequence_.Times());
  if (shownHazard_ && hazardMaps_)
    ranges = HazardMapLegend(*hazardMaps_, *shownHazard_, hazardScheme_, ranges);
  // A map has no arrows; the frames' arrows are as long at every zoom.
  if (!shownMap_ && !shownHazard_ && MainImage->ArrowsShown() && VelocityOfShown().vx)
    ranges.ArrowPixels = MainImage->Arrows().pixelsPerMetrePerSecond;
  Legend->View()->SetRanges(ranges);
}

// In viewport pixels, the coordinates ZoomKeeping expects of its anchor.
QPoint TMainWin::ViewCentre() const {
  return ScrollBox->viewport()->rect().center();
}

// The view is sized and scrolled before it paints, so that the picture never
// shows at the new zoom in the old place.
void TMainWin::ZoomKeeping(QPoint anchor, int32_t zoom) {
  if (!cursor_.Picture()) return;
  QWidget* viewport = ScrollBox->viewport();
  const QPoint imagePixel = MainImage->mapFrom(viewport, anchor);
  const int32_t before = zoomSixteenths_;
  zoomSixteenths_ = zoom;
  viewport->setUpdatesEnabled(false);
  FormPaint();
  QScrollBar* across = ScrollBox->horizontalScrollBar();
  QScrollBar* down = ScrollBox->verticalScrollBar();
  across->setValue(ClampedTo(across, AnchoredScroll(imagePixel.x(), anchor.x(), before, zoom)));
  down->setValue(ClampedTo(down, AnchoredScroll(imagePixel.y(), anchor.y(), before, zoom)));
  viewport->setUpdatesEnabled(true);
  MainImage->repaint();
  UpdateReadout();
}

// Unlike FitImageToGrid, this keeps the centre of the view in place and does nothing when no
// picture is shown.
void TMainWin::ActualSizeClick() {
  ZoomKeeping(ViewCentre(), FrameView::kUnitZoom);
}

// The room the view has without scroll bars, which a whole picture needs none of.
void TMainWin::FitToWindowClick() {
  const FramePicture* picture = MainImage->Image();
  if (!picture) return;
  const QSize room = ScrollBox->maximumViewportSize();
  ZoomKeeping(ViewCentre(),
              FitZoom(picture->Width(), picture->Height(), room.width(), room.height()));
}

// ---- navigation ----

void TMainWin::ShowPicked(int32_t frame) {
  playback_->Stop();  // a pick stops playback, then acts
  if (!cursor_.Pick(frame)) return;
  SelectCurrentInList();
  FormPaint();
}

void TMainWin::FirstFrameClick() {
  ShowPicked(0);
}

void TMainWin::LastFrameClick() {
  // Frames count from 0, so 48 frames give 47. With none, -1 goes to Pick, whose answer decides
  // whether anything is repainted.
  ShowPicked(sequence_.FrameCount() - 1);
}

// ---- dropped files ----

void TMainWin::dragEnterEvent(QDragEnterEvent* event) {
  // Without this acceptance Qt sends no drop, so a drag that holds no usable files is turned away
  // here.
  if (!DroppedFiles(*event->mimeData()).isEmpty()) event->acceptProposedAction();
}

// The drop is answered at once; the files are opened once it has ended, so
// that a question or a long load never keeps the dragging program waiting.
void TMainWin::dropEvent(QDropEvent* event) {
  const QStringList paths = DroppedFiles(*event->mimeData());
  if (paths.isEmpty()) return;
  event->acceptProposedAction();
  // The outer lambda copies the paths because it runs after this function has returned. The inner
  // one may refer to that copy, as Guarded calls it at once.
  QMetaObject::invokeMethod(
      this, [this, paths] { Guarded([this, &paths] { DropFiles(paths); }); }, Qt::QueuedConnection);
}

// One file dropped onto open frames may be their terrain: the user says.
void TMainWin::DropFiles(const QStringList& paths) {
  // Several files, or a file dropped while no frames are open, are taken as frames without a
  // question.
  if (paths.size() == 1 && sequence_.HasFrames()) {
    switch (services_.Drops->AskAboutFile(paths.front())) {
      case DroppedFileUse::Terrain:
        Remember(paths.front(), Dialog::Terrain);
        LoadTerrainFrom(paths.front());
        return;
      case DroppedFileUse::Frame:
        break;
      case DroppedFileUse::Nothing:
        return;
    }
  }
  // The list must not be empty here; dropEvent has already returned in that case.
  Remember(paths.front(), Dialog::Frames);
  OpenFrames(paths);
}

// ---- settings ----

// The plots' docks keep their places but come back only with something to
// show: their pins and lines are not kept.
void TMainWin::RestoreWindow() {
  const QByteArray geometry = settings_.Geometry();
  firstRun_ = geometry.isEmpty();
  if (!firstRun_) restoreGeometry(geometry);
  const QByteArray docks = settings_.DockState();
  if (!docks.isEmpty()) restoreState(docks);
  Legend->setVisible(settings_.LegendVisible());
  flood_->HydrographDock()->hide();
  flood_->ProfileDock()->hide();
  const QString rateText = settings_.Rate();
  const std::optional<float> rate =
      ParseRate(rateText.toStdString(), UserDecimalSeparator().toStdString());
  if (UsableRate(rate)) {
    FPSBox->setEditText(rateText);
    frameRate_ = *rate;
  }
  if (IsZoomLevel(settings_.Zoom())) keptZoom_ = settings_.Zoom();
}

void TMainWin::SaveWindow() {
  settings_.SetWindow(saveGeometry(), saveState());
  settings_.SetView(QString::fromStdString(RateText(frameRate_)), zoomSixteenths_);
}

// The first window is sized for its picture: the frame at the largest zoom
// that fits, with the bars and docks, within most of the screen, and never
// smaller than a 300 x 200 frame at 100 %. Later runs keep the user's size
// and zoom.
void TMainWin::ShowAtStart() {
  if (!MainImage->Image()) return;
  if (keptZoom_) {
    ZoomKeeping(ViewCentre(), *keptZoom_);
    keptZoom_.reset();
  }
  if (!firstRun_) return;
  firstRun_ = false;
  const FramePicture& picture = *MainImage->Image();
  const QRect screenArea = screen()->availableGeometry();
  const QSize most = screenArea.size() * kMostOfTheScreen;
  const QSize chrome = size() - ScrollBox->maximumViewportSize();
  const QSize room = most - chrome;
  const int32_t zoom = FitZoom(picture.Width(), picture.Height(), room.width(), room.height());
  ZoomKeeping(ViewCentre(), zoom);
  const QSize fitted = FrameView::DisplaySize(picture.Width(), picture.Height(), zoom) + chrome;
  const QSize smallest = FrameView::DisplaySize(kSmallestCols, kSmallestRows, 16) + chrome;
  const QSize size = fitted.expandedTo(smallest).boundedTo(screenArea.size());
  resize(size);
  // Within the screen, from where it stands.
  move(std::max(screenArea.left(), std::min(x(), screenArea.right() + 1 - size.width())),
       std::max(screenArea.top(), std::min(y(), screenArea.bottom() + 1 - size.height())));
}

}  // namespace qm
