// Building the window: menu, tool bar, image area and status bar, in the
// places, sizes, texts and tab order of the window's design.
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>

#include "app/flood_docks.h"
#include "app/glyphs.h"
#include "app/main_win.h"
#include "app/path_combo_box.h"
#include "app/status_line.h"
#include "app/view_grid.h"
#include "core/text/message_text.h"

namespace qm {

namespace {

constexpr QPoint kWindowPosition{299, 146};
constexpr QSize kWindowSize{600, 500};
constexpr QSize kInitialImageSize{200, 200};
constexpr std::array<int, kStatusPanels - 1> kPanelWidths{120, 120, 80, 150};
constexpr int kValueWidth = 0;  // the fifth panel runs on to the bar's end
constexpr int kNoticeMilliseconds = 15000;
constexpr int kPanelIndent = 2;
constexpr double kSmallestStatusPoints = 6.5;
constexpr int kInitialRateItem = 2;  // "10"

QToolButton* GlyphButton(const char* name, Glyph glyph, const char* hint, int width) {
  auto* button = new QToolButton;
  button->setObjectName(QString::fromLatin1(name));
  button->setIcon(GlyphIcon(glyph));
  button->setIconSize(QSize(kGlyphSize, kGlyphSize));
  button->setToolTip(QString::fromLatin1(hint));
  button->setAccessibleName(QString::fromLatin1(hint));
  button->setFocusPolicy(Qt::TabFocus);
  button->setFixedWidth(width);
  return button;
}

QComboBox* ListBox(QComboBox* box, const char* name, bool editable, int width) {
  box->setObjectName(QString::fromLatin1(name));
  box->setEditable(editable);
  box->setFixedWidth(width);
  box->setFocusPolicy(Qt::StrongFocus);
  return box;
}

// The widest texts the fixed panels are designed for.
const std::array<QString, kStatusPanels - 1>& DesignTexts() {
  static const std::array<QString, kStatusPanels - 1> texts{
      QStringLiteral("H Range: 101.25   245.50"), QStringLiteral("Z Range: 101.25   245.50"),
      QStringLiteral("File: 1000 1000"), QStringLiteral("Map:   501250.0  4109450.0")};
  return texts;
}

bool DesignTextsFit(const QFont& font) {
  QFontMetrics metrics(font);
  const int chrome = 2 + kPanelIndent + 2;  // frame on both sides, indent, a spare pixel
  for (std::size_t i = 0; i < kPanelWidths.size(); ++i) {
    if (metrics.horizontalAdvance(DesignTexts()[i]) + chrome > kPanelWidths[i]) return false;
  }
  return true;
}

// The panels start at their design widths; where the platform's font is wider
// than the one they were designed for, the status font shrinks until their
// typical texts fit.
QFont StatusFont(QFont font) {
  while (!DesignTextsFit(font) && font.pointSizeF() - 0.5 >= kSmallestStatusPoints) {
    font.setPointSizeF(font.pointSizeF() - 0.5);
  }
  return font;
}

}  // namespace

TMainWin::TMainWin(WindowServices services, QWidget* parent)
    : QMainWindow(parent),
      services_(std::move(services)),
      settings_(std::move(services_.Settings)),
      sequence_(&pool_) {
  if (!services_.Chooser) services_.Chooser = std::make_unique<DialogFileChooser>(this);
  if (!services_.Variables) services_.Variables = std::make_unique<DialogVariableChooser>(this);
  if (!services_.Errors) services_.Errors = std::make_unique<MessageBoxSink>(this);
  if (!services_.Clock) services_.Clock = std::make_unique<SteadyClock>();
  if (!services_.Animation) services_.Animation = std::make_unique<DialogAnimationAsker>(this);
  if (!services_.Drops) services_.Drops = std::make_unique<MessageBoxDropQuestion>(this);
  playback_ = new PlaybackTimer(*services_.Clock, this);

  setObjectName(QStringLiteral("MainWin"));
  setWindowTitle(QString::fromUtf8(kAppTitle));
  setWindowIcon(AppIcon());
  setContextMenuPolicy(Qt::NoContextMenu);  // nothing may hide the tool bar
  BuildMenu();
  BuildToolBar();
  BuildImageArea();
  BuildStatusBar();
  SetTabOrder();
  BindEvents();
  flood_ = new FloodDocks(this, MainImage, sequence_, cursor_, [this] { return zoomSixteenths_; });
  BuildDesktop();
  BindDesktop();
  move(kWindowPosition);
  resize(kWindowSize);
  RestoreWindow();
  ShowCacheNote();
}

// A clip being written reads the frames: it stops before they go.
TMainWin::~TMainWin() {
  animation_->CancelAndWait();
}

void TMainWin::BuildMenu() {
  MainMenu = menuBar();
  MainMenu->setObjectName(QStringLiteral("MainMenu"));
  File = MainMenu->addMenu(QStringLiteral("&File"));
  File->setObjectName(QStringLiteral("File"));
  Open1 = File->addAction(QStringLiteral("&Open\u2026"));
  Open1->setShortcut(QKeySequence::Open);
  Open1->setObjectName(QStringLiteral("Open1"));
  OpenUrl1 = File->addAction(QStringLiteral("Open &URL\u2026"));
  OpenUrl1->setObjectName(QStringLiteral("OpenUrl1"));
  AddRun1 = File->addAction(QStringLiteral("Add &Run\u2026"));
  AddRun1->setObjectName(QStringLiteral("AddRun1"));
  LoadDEM = File->addAction(QStringLiteral("&Load DEM\u2026"));
  LoadDEM->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
  LoadDEM->setObjectName(QStringLiteral("LoadDEM"));
  ExportAnimation1 = File->addAction(QStringLiteral("Export &Animation\u2026"));
  ExportAnimation1->setObjectName(QStringLiteral("ExportAnimation1"));
  Exit1 = File->addAction(QStringLiteral("E&xit"));
  Exit1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
  Exit1->setObjectName(QStringLiteral("Exit1"));
  View = MainMenu->addMenu(QStringLiteral("&View"));
  View->setObjectName(QStringLiteral("View"));
  Follow1 = View->addAction(QStringLiteral("&Follow"));
  Follow1->setObjectName(QStringLiteral("Follow1"));
  Follow1->setCheckable(true);
  Follow1->setToolTip(
      QStringLiteral("Follow the folder: new frames join as the model writes them"));
  Arrows1 = View->addAction(QStringLiteral("&Arrows"));
  Arrows1->setObjectName(QStringLiteral("Arrows1"));
  Arrows1->setCheckable(true);
  Arrows1->setToolTip(QStringLiteral("Velocity arrows over the water"));
  Traces1 = View->addAction(QStringLiteral("&Traces"));
  Traces1->setObjectName(QStringLiteral("Traces1"));
  Traces1->setCheckable(true);
  Traces1->setToolTip(QStringLiteral("Moving traces that show the water flowing"));
  Difference1 = View->addAction(QStringLiteral("&Difference (B \u2212 A)"));
  Difference1->setObjectName(QStringLiteral("Difference1"));
  Difference1->setCheckable(true);
  Difference1->setEnabled(false);  // until a second run is open
  Difference1->setToolTip(
      QStringLiteral("A view of the second run's depth minus the first's, frame by frame"));
}

void TMainWin::BuildToolBar() {
  MainToolBar = addToolBar(QStringLiteral("MainToolBar"));
  MainToolBar->setObjectName(QStringLiteral("MainToolBar"));
  MainToolBar->setMovable(false);
  MainToolBar->setFloatable(false);
  MainToolBar->setContextMenuPolicy(Qt::PreventContextMenu);
  MainToolBar->layout()->setSpacing(0);

  ZoomInButton = GlyphButton("ZoomInButton", Glyph::ZoomIn, "Zoom In", 25);
  ZoomOutButton = GlyphButton("ZoomOutButton", Glyph::ZoomOut, "Zoom Out", 24);
  FileListBox = ListBox(new PathComboBox, "FileListBox", false, 256);
  BackBtn = GlyphButton("BackBtn", Glyph::Back, "Previous File", 24);
  PlayBtn = GlyphButton("PlayBtn", Glyph::Play, "Play", 24);
  FwdBtn = GlyphButton("FwdBtn", Glyph::Forward, "Next File", 24);
  FPSBox = ListBox(new QComboBox, "FPSBox", true, 56);
  FPSBox->addItems({"50", "25", "10", "5", "2", "1", "0.5", "0.2", "0.1"});
  FPSBox->setCurrentIndex(kInitialRateItem);
  FPSBox->setInsertPolicy(QComboBox::NoInsert);  // the presets stay as they are
  FPSBox->setCompleter(nullptr);                 // typed text is taken as typed
  Label1 = new QLabel(QStringLiteral(" Frames/s"));
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  RefreshBtn = GlyphButton("RefreshBtn", Glyph::Refresh, "Refresh", 20);
  FollowBtn = new QToolButton;
  FollowBtn->setObjectName(QStringLiteral("FollowBtn"));
  FollowBtn->setDefaultAction(Follow1);
  FollowBtn->setFocusPolicy(Qt::TabFocus);

  for (QWidget* control :
       std::initializer_list<QWidget*>{ZoomInButton, ZoomOutButton, FileListBox, BackBtn, PlayBtn,
                                       FwdBtn, FPSBox, Label1, RefreshBtn, FollowBtn}) {
    MainToolBar->addWidget(control);
  }
}

void TMainWin::BuildImageArea() {
  ScrollBox = NewViewArea(QStringLiteral("ScrollBox"));
  MainImage = new FrameView;
  MainImage->setObjectName(QStringLiteral("MainImage"));
  MainImage->setFixedSize(kInitialImageSize);
  ScrollBox->setWidget(MainImage);
  setCentralWidget(ScrollBox);
  Views = new ViewGrid(this, ScrollBox);
}

// The panels of the design, then what the window adds. In a narrow window
// the coordinate system gives way first, the H and Z under the pointer last.
void TMainWin::BuildStatusBar() {
  StatusBar = statusBar();
  StatusBar->setObjectName(QStringLiteral("StatusBar"));
  StatusBar->setSizeGripEnabled(true);
  StatusBar->setFont(StatusFont(StatusBar->font()));
  StatusPanels = new StatusLine;
  StatusPanels->setObjectName(QStringLiteral("StatusPanels"));
  StatusBar->addWidget(StatusPanels, 1);
  const auto panel = [](const char* name, const char* spoken, int designWidth) {
    auto* p = new StatusPanel(designWidth);
    p->setObjectName(QString::fromLatin1(name));
    p->setAccessibleName(QString::fromLatin1(spoken));
    p->setIndent(kPanelIndent);
    return p;
  };
  const char* const names[kStatusPanels][2] = {{"Panel0", "Depth range"},
                                               {"Panel1", "Terrain range"},
                                               {"Panel2", "Cell under the pointer"},
                                               {"Panel3", "Map position under the pointer"},
                                               {"Panel4", "Depth and terrain under the pointer"}};
  // How soon each panel gives way, from 0 (first).
  constexpr int kGiveWay[kStatusPanels] = {5, 4, 6, 3, 8};
  for (std::size_t i = 0; i < kStatusPanels; ++i) {
    const bool last = i + 1 == kStatusPanels;
    panels_[i] = panel(names[i][0], names[i][1], last ? kValueWidth : kPanelWidths[i]);
    StatusPanels->Add(panels_[i], kGiveWay[i], last);
  }
  NoticeStatus = panel("NoticeStatus", "Message", 0);
  FollowStatus = panel("FollowStatus", "Follow", 0);
  CrsStatus = panel("CrsStatus", "Coordinate system", 0);
  LonLatStatus = panel("LonLatStatus", "Longitude and latitude under the pointer", 0);
  CacheStatus = panel("CacheStatus", "Cache folder", 0);
  for (StatusPanel* p : {NoticeStatus, FollowStatus, CrsStatus, LonLatStatus, CacheStatus}) {
    p->setFrameStyle(QFrame::NoFrame);
    p->hide();
  }
  StatusPanels->Add(NoticeStatus, 7);
  StatusPanels->Add(FollowStatus, 2);
  StatusPanels->Add(CrsStatus, 0);
  StatusPanels->Add(LonLatStatus, 1);
  StatusPanels->Add(CacheStatus, 0);
  noticeTimer_ = new QTimer(this);
  noticeTimer_->setSingleShot(true);
  noticeTimer_->setInterval(kNoticeMilliseconds);
  connect(noticeTimer_, &QTimer::timeout, this, [this] { Announce(std::string()); });
  loader_ = new LoadRunner(StatusBar);
  animation_ = new AnimationRunner(StatusBar);
  folderWatch_ = new FolderWatch(this);
}

// The folder is looked at once, when the window is made: said once, and
// kept for the window's life.
void TMainWin::ShowCacheNote() {
  if (sequence_.CacheNote().empty()) return;
  CacheStatus->setText(QString::fromStdString(WithFullStop(sequence_.CacheNote())));
  CacheStatus->setToolTip(CacheStatus->text());  // a narrow window cuts the panel short
  CacheStatus->show();
  FitStatusBar();
}

// Tool bar first (in its own order), then the image area.
void TMainWin::SetTabOrder() {
  QWidget* order[] = {ZoomInButton, ZoomOutButton, FileListBox, FwdBtn,   BackBtn,
                      PlayBtn,      FPSBox,        RefreshBtn,  ScrollBox};
  for (std::size_t i = 0; i + 1 < std::size(order); ++i) setTabOrder(order[i], order[i + 1]);
}

void TMainWin::BindEvents() {
  Bind(Open1, &QAction::triggered, &TMainWin::LoadFile);
  Bind(OpenUrl1, &QAction::triggered, &TMainWin::OpenUrlClick);
  Bind(AddRun1, &QAction::triggered, &TMainWin::AddRunClick);
  Bind(LoadDEM, &QAction::triggered, &TMainWin::LoadDEMClick);
  Bind(ExportAnimation1, &QAction::triggered, &TMainWin::ExportAnimationClick);
  Bind(Exit1, &QAction::triggered, &TMainWin::ExitClick);
  Bind(ZoomInButton, &QToolButton::clicked, &TMainWin::ZoomInButtonClick);
  Bind(ZoomOutButton, &QToolButton::clicked, &TMainWin::ZoomOutButtonClick);
  Bind(BackBtn, &QToolButton::clicked, &TMainWin::BackBtnClick);
  Bind(PlayBtn, &QToolButton::clicked, &TMainWin::PlayBtnClick);
  Bind(FwdBtn, &QToolButton::clicked, &TMainWin::FwdBtnClick);
  Bind(RefreshBtn, &QToolButton::clicked, &TMainWin::RefreshBtnClick);
  Bind(Follow1, &QAction::triggered, &TMainWin::FollowClick);
  Bind(Arrows1, &QAction::triggered, &TMainWin::ArrowsClick);
  Bind(Traces1, &QAction::triggered, &TMainWin::TracesClick);
  Bind(Difference1, &QAction::triggered, &TMainWin::DifferenceClick);
  // Following never raises a message box: it reports in the status bar.
  connect(folderWatch_, &FolderWatch::LookWanted, this, &TMainWin::FollowLook);
  // The user's own picks and edits only: changes made from code raise nothing.
  Bind(FileListBox, &QComboBox::activated, &TMainWin::FileListBoxChange);
  Bind(FPSBox, &QComboBox::activated, &TMainWin::FPSBoxChange);
  Bind(FPSBox->lineEdit(), &QLineEdit::textEdited, &TMainWin::FPSBoxChange);
  // A close asked for during a load comes once the load has ended.
  connect(loader_, &LoadRunner::Finished, this, [this] {
    if (closePending_) QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
  });
  connect(animation_, &AnimationRunner::Finished, this, &TMainWin::AnimationFinished);
  connect(MainImage, &FrameView::MouseMoved, this, [this](int32_t x, int32_t y) {
    pointerPane_ = 0;
    Guarded([this, x, y] { MainImageMouseMove(x, y); });
  });
  connect(MainImage, &FrameView::MouseLeft, this, [this] { Guarded([this] { PointerLeft(); }); });
  connect(Views, &ViewGrid::PaneAdded, this, &TMainWin::BindView);
  connect(this, &TMainWin::RunsChanged, this, [this] {
    Guarded([this] {
      ViewRuns();
      FormPaint();
    });
  });
}

}  // namespace qm
