// The window's handlers: each maps one user action to the frame sequence and
// shows the result.
#include "app/main_win.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <exception>
#include <limits>
#include <new>

#include "app/command_line.h"
#include "app/flood_docks.h"
#include "app/frame_bar.h"
#include "app/glyphs.h"
#include "app/hint_text.h"
#include "app/status_line.h"
#include "app/user_locale.h"
#include "app/view_grid.h"
#include "core/flood/flood_map_image.h"
#include "core/flood/hazard_map_image.h"
#include "core/follow/folder_changes.h"
#include "core/hazard/flow_readout.h"
#include "core/platform/remote_path.h"
#include "core/sequence/frame_velocity.h"
#include "core/sequence/run_hazard.h"
#include "core/sources/remote_runs.h"
#include "core/text/rate_text.h"
#include "core/view/zoom_anchor.h"

namespace qm {

namespace {

constexpr float kNoCell = std::numeric_limits<float>::quiet_NaN();
constexpr int kHRangePanel = 0;
constexpr int kZRangePanel = 1;
constexpr int kFilePanel = 2;
constexpr int kMapPanel = 3;
constexpr int kValuePanel = 4;

std::string LocalPath(const QString& path) {
  return QFile::encodeName(path).toStdString();
}

// Addresses as GDAL reads them, remote patterns as their files: the
// variable question looks into the files themselves.
std::vector<std::string> Located(const std::vector<std::string>& given) {
  try {
    return ResolveLocations(given);
  } catch (const GridError& e) {
    throw LoadError(e.what());
  }
}

QString ShownPath(const std::string& path) {
  if (IsRemotePath(path)) return QString::fromStdString(RemoteAddressOf(path));
  return QFile::decodeName(QByteArray::fromStdString(path));
}

}  // namespace

void TMainWin::Guarded(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::bad_alloc&) {
    ShowError(QStringLiteral("There is not enough memory for this command"));
  } catch (const std::exception& error) {
    ShowError(QString::fromUtf8(error.what()));
  } catch (...) {
    ShowError(QStringLiteral("The command stopped on an unexpected error"));
  }
}

void TMainWin::ShowError(const QString& message) {
  services_.Errors->ShowError(WithFullStop(message));
}

QString TMainWin::PanelText(int panel) const {
  return panels_.at(static_cast<std::size_t>(panel))->text();
}

void TMainWin::SetPanelText(int panel, const std::string& text) {
  panels_.at(static_cast<std::size_t>(panel))->setText(QString::fromStdString(text));
}

void TMainWin::SetPanel(int panel, const std::string& text) {
  SetPanelText(panel, text);
  FitStatusBar();
}

// The panels share the bar's width: a longer text takes room from the
// panels that give way first, and never widens the window.
void TMainWin::FitStatusBar() {
  StatusPanels->Fit();
}

void TMainWin::Announce(const std::string& text) {
  NoticeStatus->setText(QString::fromStdString(text));
  NoticeStatus->setVisible(!text.empty());
  FitStatusBar();
  if (text.empty())
    noticeTimer_->stop();
  else
    noticeTimer_->start();
}

// ---- start-up and end ----

void TMainWin::OpenAtStart(const std::optional<QString>& terrain, const QStringList& frames) {
  OpenStartFiles(terrain, frames);
  ShowAtStart();
}

void TMainWin::OpenStartFiles(const std::optional<QString>& terrain, const QStringList& frames) {
  if (terrain) {
    QString path = StartLocation(*terrain);
    Remember(path, Dialog::Terrain);
    Guarded([this, &path] { LoadTerrainFrom(path); });
  }
  if (!frames.isEmpty()) {
    QStringList paths;
    for (const QString& frame : frames) paths << StartLocation(frame);
    Remember(paths.front(), Dialog::Frames);
    Guarded([this, &paths] { OpenFrames(paths); });
  }
}

void TMainWin::AddRunsAtStart(const QList<QStringList>& runs) {
  for (const QStringList& run : runs) {
    QStringList paths;
    for (const QString& frame : run) paths << QFileInfo(frame).absoluteFilePath();
    Guarded([this, &paths] { AddRunFrom(paths); });
  }
}

void TMainWin::ExitClick() {
  close();
}

void TMainWin::closeEvent(QCloseEvent* event) {
  playback_->Stop();
  if (loader_->Busy()) {  // the command ends first, then the window closes
    closePending_ = true;
    event->ignore();
    return;
  }
  SaveWindow();
  animation_->CancelAndWait();
  Guarded([this] { FormClose(); });
  event->accept();
}

void TMainWin::FormClose() {
  StopFollowing();
  MainImage->Display(nullptr, zoomSixteenths_);
  cursor_.Clear();
  beside_.Clear();  // the views beside hold their runs' cells
  difference_.reset();
  differenceOf_ = {};
  Views->SetCount(1);
  if (closeEndsProgram_)
    sequence_.ClearForExit();
  else
    sequence_.Clear();
  FileListBox->clear();
}

// ---- loading ----

void TMainWin::LoadFile() {
  const TimeSettings before = sequence_.TimeSettingsInUse();
  const FramesChoice choice =
      services_.Chooser->ChooseFramesToOpen(StartFolder(Dialog::Frames), before);
  if (choice.paths.isEmpty()) return;
  Remember(choice.paths.front(), Dialog::Frames);
  if (!choice.problem.isEmpty()) {
    ShowError(choice.problem);
    return;
  }
  // The run's setting, kept for the next Open; the frames open now keep theirs.
  sequence_.SetTimeSettings(choice.time);
  bool opened = false;
  try {
    opened = OpenFrames(choice.paths);
  } catch (...) {  // a refused file: what is open keeps its times
    sequence_.SetTimeSettings(before);
    throw;
  }
  if (!opened) sequence_.SetTimeSettings(before);
}

void TMainWin::AddRunClick() {
  const FramesChoice choice = services_.Chooser->ChooseFramesToOpen(StartFolder(Dialog::Frames),
                                                                    sequence_.TimeSettingsInUse());
  if (choice.paths.isEmpty()) return;
  Remember(choice.paths.front(), Dialog::Frames);
  if (!choice.problem.isEmpty()) {
    ShowError(choice.problem);
    return;
  }
  AddRunFrom(choice.paths);
}

// A run beside those open; with none open it is opened as File > Open does.
bool TMainWin::AddRunFrom(const QStringList& paths) {
  if (!sequence_.HasFrames()) return OpenFrames(paths);
  std::vector<std::string> names;
  names.reserve(static_cast<std::size_t>(paths.size()));
  for (const QString& path : paths) names.push_back(LocalPath(path));
  if (!ChooseVariable(names)) return false;
  int32_t run = 0;
  if (!RunLoad([this, &names, &run](LoadProgress& progress) {
        run = sequence_.AddRun(names, order_, {}, &progress);
      }))
    return false;
  const int32_t frames = sequence_.FrameCount(run);
  Announce("Added the run " + sequence_.RunName(run) + ": " + std::to_string(frames) +
           (frames == 1 ? " frame" : " frames"));
  emit RunsChanged();
  return true;
}

bool TMainWin::OpenFrames(const QStringList& paths) {
  std::vector<std::string> names;
  names.reserve(static_cast<std::size_t>(paths.size()));
  for (const QString& path : paths) names.push_back(LocalPath(path));
  names = Located(names);
  if (!ChooseVariable(names)) return false;
  if (!RunLoad([this, &names](LoadProgress& progress) {
        if (auto shown = sequence_.Open(names, order_, &progress)) cursor_.Set(std::move(*shown));
      })) {
    return false;
  }
  goneFiles_.clear();
  FillFileList();
  SetPanel(kHRangePanel, sequence_.HRangeText());
  SetPanel(kZRangePanel, sequence_.ZRangeText());  // over the terrain under the new frames
  FitImageToGrid();
  FollowNewSequence();
  emit RunsChanged();
  return true;
}

bool TMainWin::ChooseVariable(const std::vector<std::string>& paths) {
  const std::optional<VariableQuestion> question =
      VariableToChoose(paths, sequence_.Variable(), FileSources());
  if (!question) return true;
  QStringList variables;
  for (const std::string& v : question->variables) variables << QString::fromStdString(v);
  const std::optional<QString> choice =
      services_.Variables->Choose(QString::fromStdString(question->file), variables);
  if (!choice) return false;
  sequence_.SetVariable(choice->toStdString());
  return true;
}

// Reads the files again and adds the files of their name pattern that the
// model wrote since, each at its place. With every file there, they are read
// again as one command (a half-written one keeps every frame as it was);
// when some are gone, their frames keep their last good picture, as Follow
// keeps them, and the others are read again as Follow reads them.
void TMainWin::RefreshBtnClick() {
  if (!sequence_.HasFrames()) return;
  const FolderChanges changes = FolderChangesOf(sequence_.FileNames());
  std::vector<std::string> toRead = changes.added;
  if (changes.gone.empty()) {
    if (!RunLoad([this](LoadProgress& progress) {
          cursor_.Set(sequence_.Refresh(&progress, cursor_.Shown()));
        }))
      return;
  } else {
    for (const std::string& path : sequence_.FileNames()) {
      const bool listed = std::find(toRead.begin(), toRead.end(), path) != toRead.end();
      if (!listed &&
          std::find(changes.gone.begin(), changes.gone.end(), path) == changes.gone.end())
        toRead.push_back(path);
    }
  }
  goneFiles_ = changes.gone;
  MergeResult merge;
  if (!toRead.empty()) {
    RefuseWhileAnimating();
    playback_->Stop();
    std::vector<FrameGrid> frames =
        ReadCompleteFrames(toRead, sequence_.Variable(), &pool_, merge.refused);
    std::vector<std::pair<std::string, std::string>> unread = std::move(merge.refused);
    merge = sequence_.MergeFrames(std::move(frames), order_, cursor_.Shown());
    cursor_.Set(std::move(merge.shown));
    merge.refused.insert(merge.refused.end(), unread.begin(), unread.end());
    mapPicture_.reset();  // the flood maps take the frames in
  }
  FillFileList();
  SetPanel(kHRangePanel, sequence_.HRangeText());
  SetPanel(kZRangePanel, sequence_.ZRangeText());
  FitImageToGrid();
  Announce(RefreshText(merge.joined.size(), changes.gone.size(), merge.refused));
  RefreshOtherRuns();
}

// The runs beside the first are read again too, each all or nothing.
void TMainWin::RefreshOtherRuns() {
  if (sequence_.RunCount() < 2) return;
  for (int32_t run = 1; run < sequence_.RunCount(); ++run)
    if (!RunLoad([this, run](LoadProgress& progress) { sequence_.RefreshRun(run, &progress); }))
      break;
  emit RunsChanged();
}

void TMainWin::OpenUrlClick() {
  const std::optional<QString> address = services_.Chooser->ChooseAddress(lastAddress_);
  if (!address) return;
  lastAddress_ = *address;
  OpenFrames({*address});
}

void TMainWin::LoadDEMClick() {
  std::optional<QString> path = services_.Chooser->ChooseTerrain(StartFolder(Dialog::Terrain));
  if (!path) return;
  Remember(*path, Dialog::Terrain);
  LoadTerrainFrom(*path);
}

void TMainWin::LoadTerrainFrom(const QString& path) {
  std::string name = LocalPath(path);
  if (!RunLoad([this, &name](LoadProgress& progress) {
        cursor_.Set(sequence_.LoadTerrain(name, &progress, cursor_.Shown()));
      })) {
    return;
  }
  SetPanel(kZRangePanel, sequence_.ZRangeText());
  ViewRuns();        // every run's pictures have the new terrain beneath
  FitImageToGrid();  // every load shows scale 1, so view and readout agree
}

// On failure or cancel nothing has changed: the view goes back to the
// sequence's own picture of the same frame.
bool TMainWin::RunLoad(const LoadRunner::Command& command) {
  RefuseWhileAnimating();  // the clip being written reads these frames
  playback_->Stop();       // the frames it plays may go
  // The view holds the cells it shows, so the sequence may replace them meanwhile.
  try {
    if (loader_->Run(command)) {
      mapPicture_.reset();  // made from the frames and terrain before
      AnnounceNotes();
      return true;
    }
  } catch (...) {
    FileSources().TakeNotes();  // about files refused or not loaded
    FormPaint();
    throw;
  }
  FileSources().TakeNotes();
  FormPaint();
  return false;
}

// What the readers said about the files of a load, each once.
void TMainWin::AnnounceNotes() {
  std::string text;
  for (const std::string& note : FileSources().TakeNotes())
    text += (text.empty() ? "" : "; ") + note;
  for (const std::string& note : sequence_.Quantities().Notes())
    text += (text.empty() ? "" : "; ") + note;
  if (!text.empty()) Announce(text);
}

void TMainWin::Remember(const QString& chosenFile, Dialog dialog) {
  if (IsRemotePath(GdalPathOf(LocalPath(chosenFile)))) return;  // no folder of ours
  lastChosen_ = chosenFile;
  settings_.SetFolder(dialog, QFileInfo(chosenFile).absolutePath());
}

// Within a run both dialogs start where the last file was chosen; the first
// one of a run starts where that dialog, or else the other, last chose.
QString TMainWin::StartFolder(Dialog dialog) const {
  if (!lastChosen_.isEmpty()) return QFileInfo(lastChosen_).absolutePath();
  QString own = settings_.Folder(dialog);
  if (!own.isEmpty()) return own;
  return settings_.Folder(dialog == Dialog::Frames ? Dialog::Terrain : Dialog::Frames);
}

void TMainWin::FillFileList() {
  FileListBox->clear();
  for (const FrameRef& frame : sequence_.FrameRefs()) {
    QString item = ShownPath(frame.path);
    if (!frame.label.empty())
      item += QStringLiteral(" \u00b7 ") + QString::fromStdString(frame.label);
    FileListBox->addItem(item);
  }
  if (sequence_.HasFrames()) {
    for (FloodMap map : kFloodMaps) FileListBox->addItem(QString::fromUtf8(FloodMapEntryName(map)));
    if (RunHasVelocity(sequence_)) {
      for (HazardMap map : kHazardMaps)
        FileListBox->addItem(QString::fromStdString(HazardMapEntryName(map, hazardScheme_)));
    }
  }
  SelectCurrentInList();
}

void TMainWin::SelectCurrentInList() {
  shownMap_.reset();  // the list names a frame again
  shownHazard_.reset();
  FileListBox->setCurrentIndex(cursor_.Frame());
}

// ---- display and zoom ----

std::shared_ptr<const FramePicture> TMainWin::FloodMapShown() {
  if (shownHazard_ && sequence_.HasFrames()) {
    // Frames that came or changed since it was made: made again, or when
    // that fails, the frame is shown with the reason.
    if (hazardOf_ != sequence_.FramesGeneration()) mapPicture_.reset();
    try {
      if (!mapPicture_)
        mapPicture_ = std::make_shared<const FramePicture>(
            HazardMapPicture(HazardMapsOfRun(), *shownHazard_, hazardScheme_, sequence_.SharedDem(),
                             sequence_.ColourParams(), &pool_));
    } catch (const LoadError& e) {
      SelectCurrentInList();
      Announce(e.what());
      return nullptr;
    }
    return mapPicture_;
  }
  if (!shownMap_ || !sequence_.HasFrames()) return nullptr;
  if (!mapPicture_) {
    mapPicture_ = std::make_shared<const FramePicture>(FloodMapPicture(
        sequence_.Maps(), *shownMap_, sequence_.SharedDem(), sequence_.ColourParams(), &pool_));
  }
  return mapPicture_;
}

std::shared_ptr<const FramePicture> TMainWin::QuantityShown() {
  if (!sequence_.HasFrames() || DrawnAsFrame(sequence_, shownQuantity_))
    return cursor_.SharedPicture();
  const QuantityFrame now{shownQuantity_, cursor_.Frame(), sequence_.FramesGeneration(),
                          sequence_.DemGrid()};
  if (quantityPicture_ && now == quantityFrame_) return quantityPicture_;
  try {
    quantityPicture_ = std::make_shared<const FramePicture>(
        QuantityPicture(sequence_, shownQuantity_, cursor_.Frame()));
    quantityFrame_ = now;
    return quantityPicture_;
  } catch (const std::exception& e) {
    // Its file changed or went since: the frames' own picture, said so.
    Announce(e.what());
    shownQuantity_ = sequence_.Quantities().Default();
    quantityPicture_.reset();
    SyncQuantities();
    return cursor_.SharedPicture();
  }
}

void TMainWin::SyncQuantities() {
  const RunQuantities& run = sequence_.Quantities();
  const std::vector<Quantity> there = run.Available();
  if (there != quantities_) {
    quantities_ = there;
    if (std::find(there.begin(), there.end(), shownQuantity_) == there.end())
      shownQuantity_ = run.Default();
  }
  std::vector<std::string> titles;
  int shown = 0;
  for (std::size_t i = 0; i < there.size(); ++i) {
    titles.emplace_back(QuantityTitle(there[i]));
    if (there[i] == shownQuantity_) shown = static_cast<int>(i);
  }
  if (titles.empty()) titles.emplace_back(QuantityTitle(Quantity::Depth));  // nothing open
  FrameSliderBar->ShowQuantities(titles, shown);
  const std::string range = QuantityRangeText(sequence_, shownQuantity_);
  if (panels_[kHRangePanel]->text() != QString::fromStdString(range)) SetPanel(kHRangePanel, range);
}

void TMainWin::QuantityPicked(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= quantities_.size()) return;
  shownQuantity_ = quantities_[static_cast<std::size_t>(index)];
  FormPaint();
}

const HazardMaps& TMainWin::HazardMapsOfRun() {
  if (!hazardMaps_ || hazardOf_ != sequence_.FramesGeneration()) {
    hazardMaps_.reset();
    hazardMaps_ =
        std::make_shared<const HazardMaps>(RunHazardMaps(sequence_, debrisFactor_, &pool_));
    hazardOf_ = sequence_.FramesGeneration();
  }
  return *hazardMaps_;
}

// As over a flood map: the map's value, then the terrain's.
Readout TMainWin::HazardMapReadoutAt(int32_t x, int32_t y) {
  Readout readout = sequence_.ReadoutAt(nullptr, zoomSixteenths_, x, y);
  const HazardMaps& maps = HazardMapsOfRun();
  const Grid& grid = *shownHazard_ == HazardMap::MaxSpeed    ? maps.maxSpeed
                     : *shownHazard_ == HazardMap::MaxRating ? maps.maxRating
                                                             : maps.WorstClass(hazardScheme_);
  if (grid.Covers(readout.Row, readout.Col))
    readout.Value =
        HazardMapValueText(*shownHazard_, hazardScheme_, grid.At(readout.Row, readout.Col)) +
        readout.Value;
  return readout;
}

// The readout follows what is shown: the cell under the resting pointer may
// now be another frame's, or another cell at another zoom.
void TMainWin::FormPaint() {
  SyncQuantities();
  std::shared_ptr<const FramePicture> map = FloodMapShown();
  MainImage->SetFlow(map ? VelocityCells{} : ShownVelocity());
  MainImage->Display(map ? map : QuantityShown(), zoomSixteenths_);
  ShowBeside();
  if (flood_) flood_->Update();
  SyncDesktop();
  UpdateReadout();
}

void TMainWin::FitImageToGrid() {
  zoomSixteenths_ = FrameView::kUnitZoom;
  FormPaint();
}

void TMainWin::ZoomInButtonClick() {
  ZoomKeeping(ViewCentre(), SteppedZoom(zoomSixteenths_, 1));
}

void TMainWin::ZoomOutButtonClick() {
  ZoomKeeping(ViewCentre(), SteppedZoom(zoomSixteenths_, -1));
}

void TMainWin::MainImageMouseMove(int32_t x, int32_t y) {
  pointer_ = MainImage->mapTo(ScrollBox->viewport(), QPoint(x, y));
  ShowReadoutAt(x, y);
  MarkPointer(QPoint(x, y));
}

void TMainWin::ShowReadoutAt(int32_t x, int32_t y) {
  const bool mapShown = FloodMapShown() != nullptr;
  Readout readout =
      mapShown && shownMap_      ? sequence_.MapReadoutAt(*shownMap_, zoomSixteenths_, x, y)
      : mapShown && shownHazard_ ? HazardMapReadoutAt(x, y)
                                 : sequence_.ReadoutAt(cursor_.Picture(), zoomSixteenths_, x, y);
  // On every pointer move and frame: the texts first, the bar fitted once.
  SetPanelText(kFilePanel, readout.File);
  SetPanelText(kMapPanel, readout.Map);
  if (!mapShown && readout.Col >= 0 && beside_.Count() > 0) {
    readout.Value = RunsReadoutAt(readout.Col, readout.Row, x, y);
  } else if (!mapShown && readout.Col >= 0) {
    readout.Value += FlowReadoutAt(readout.Col, readout.Row);
    const std::string element = sequence_.ElementAt(cursor_.Frame(), readout.Col, readout.Row);
    if (!element.empty()) readout.Value += "  " + element;
  }
  SetPanelText(kValuePanel, readout.Value);
  const std::string crs = sequence_.CrsName();
  const std::optional<GeoReadout> geo =
      sequence_.LonLatAt(cursor_.Picture(), zoomSixteenths_, x, y);
  CrsStatus->setText(QString::fromStdString(crs));
  CrsStatus->setToolTip(CrsStatus->text());
  CrsStatus->setVisible(!crs.empty());
  LonLatStatus->setText(geo ? QString::fromStdString(geo->Text) : QString());
  LonLatStatus->setVisible(geo.has_value());
  FitStatusBar();
}

void TMainWin::ShowArrowsAtStart() {
  Arrows1->setChecked(true);
  Guarded([this] { ArrowsClick(); });
}

void TMainWin::SetHazardRule(double debrisFactor, HazardScheme scheme) {
  debrisFactor_ = debrisFactor;
  hazardScheme_ = scheme;
  if (flood_) flood_->SetDebrisFactor(debrisFactor);
}

void TMainWin::ArrowsClick() {
  MainImage->ShowArrows(Arrows1->isChecked());
  FormPaint();
}

void TMainWin::TracesClick() {
  MainImage->ShowTraces(Traces1->isChecked());
  FormPaint();
}

// The depth the hazard is of: the frames' own, or level - terrain; none
// without depth.
float TMainWin::DepthAt(int32_t col, int32_t row) {
  const RunQuantities& run = sequence_.Quantities();
  if (!run.Has(Quantity::Depth)) return kNoCell;
  if (run.Primary() == Quantity::Depth) return cursor_.Picture()->h->At(row, col);
  try {
    const QuantityCells depth = run.CellsOf(Quantity::Depth, cursor_.Frame());
    return depth && depth->Covers(row, col) ? depth->At(row, col) : kNoCell;
  } catch (const std::runtime_error&) {
    return kNoCell;  // said when the frame was drawn
  }
}

VelocityCells TMainWin::ShownVelocity() {
  if (!(MainImage->ArrowsShown() || MainImage->TracesShown())) return {};
  return VelocityOfShown();
}

VelocityCells TMainWin::VelocityOfShown() {
  const FramePicture* picture = cursor_.Picture();
  const int32_t k = cursor_.Frame();
  if (!picture || !picture->h || k < 0 || k >= sequence_.FrameCount()) return {};
  const std::pair<int32_t, uint64_t> which{k, sequence_.FramesGeneration()};
  if (which == velocityOf_) return shownVelocity_;
  velocityOf_ = which;
  shownVelocity_ = {};
  try {
    shownVelocity_ = FrameVelocity(sequence_, k);
  } catch (const LoadError& e) {
    Announce(e.what());  // the frame is shown without its velocity
  }
  return shownVelocity_;
}

std::string TMainWin::FlowReadoutAt(int32_t col, int32_t row) {
  const FramePicture* picture = cursor_.Picture();
  if (!picture || !picture->h || !picture->h->Covers(row, col)) return {};
  const VelocityCells v = VelocityOfShown();
  if (!v.vx || !v.vy) return {};
  const float vx = v.vx->At(row, col), vy = v.vy->At(row, col);
  const std::string flow = FlowText(vx, vy);
  if (flow.empty()) return {};
  const std::string hazard = HazardText(DepthAt(col, row), SpeedOf(vx, vy, kNoCell, kNoCell),
                                        Workspace::kWetThreshold, debrisFactor_, hazardScheme_);
  return "  " + flow + (hazard.empty() ? std::string() : "  " + hazard);
}

void TMainWin::PointerLeft() {
  pointer_.reset();
  ShowReadoutAt(-1, -1);  // names no cell
  MarkPointer(std::nullopt);
}

void TMainWin::UpdateReadout() {
  if (!pointer_) return;
  const QPoint at = MainImage->mapFrom(ScrollBox->viewport(), *pointer_);
  ShowReadoutAt(at.x(), at.y());
  MarkPointer(at);
}

// ---- navigation and playback ----

// Stepping and picking stop playback first, then act.
void TMainWin::FileListBoxChange() {
  playback_->Stop();
  const int32_t entry = FileListBox->currentIndex();
  const std::optional<FloodMap> map = FloodMapAtEntry(entry, sequence_.FrameCount());
  const std::optional<HazardMap> hazard =
      HazardMapAtEntry(entry, sequence_.FrameCount(), static_cast<int32_t>(std::size(kFloodMaps)));
  if (map || hazard) {
    if (hazard) {
      try {
        HazardMapsOfRun();
      } catch (...) {  // the frame stays shown
        SelectCurrentInList();
        throw;
      }
    }
    if (map != shownMap_ || hazard != shownHazard_) mapPicture_.reset();
    shownMap_ = map;
    shownHazard_ = hazard;
    FormPaint();
    return;
  }
  shownMap_.reset();
  shownHazard_.reset();
  if (cursor_.Pick(FileListBox->currentIndex())) FormPaint();
}

void TMainWin::BackBtnClick() {
  playback_->Stop();
  if (!cursor_.Back()) return;
  SelectCurrentInList();
  FormPaint();
}

void TMainWin::FwdBtnClick() {
  playback_->Stop();
  if (!cursor_.Forward()) return;
  SelectCurrentInList();
  FormPaint();
}

// Plays from the event loop, so the window stays responsive; Play again
// stops on the frame shown. Each frame is repainted at once and the list and
// the readout follow it.
void TMainWin::PlayBtnClick() {
  if (playback_->Running()) return playback_->Stop();
  float period = PlaybackPeriod(frameRate_);  // a rate of 0 refuses: the map stays shown
  if (sequence_.HasFrames()) {                // playback shows the frames
    shownMap_.reset();
    shownHazard_.reset();
  }
  playback_->Start(sequence_.FrameCount(), period,
                   [this](int32_t frame) { Guarded([this, frame] { ShowPlaybackFrame(frame); }); });
}

// A frame whose cells are not in memory yet is not waited for: the last
// frame stays on view, and the status bar says so until frames come again.
void TMainWin::ShowPlaybackFrame(int32_t frame) {
  if (!cursor_.PickIfInMemory(frame)) {
    Announce(FrameNotInMemoryText(frame, cursor_.Frame()));
  } else if (NoticeStatus->text().startsWith(QLatin1String(kPlaybackNote))) {
    Announce(std::string());
  }
  FormPaint();
  FileListBox->setCurrentIndex(cursor_.Frame());
  FileListBox->repaint();
}

// A rate Play cannot use is said at once, and the rate in use stays.
void TMainWin::FPSBoxChange() {
  const std::string text = FPSBox->currentText().toStdString();
  const std::optional<float> rate = ParseRate(text, UserDecimalSeparator().toStdString());
  if (!UsableRate(rate)) {
    Announce(UnusableRateText(text, rate, frameRate_));
    return;
  }
  if (NoticeStatus->text().startsWith(QStringLiteral("Frames/s:"))) Announce(std::string());
  frameRate_ = *rate;
}

void TMainWin::HandFocusToView() {
  const std::optional<float> rate =
      ParseRate(FPSBox->currentText().toStdString(), UserDecimalSeparator().toStdString());
  if (!UsableRate(rate) || *rate != frameRate_)
    FPSBox->setEditText(QString::fromStdString(RateText(frameRate_)));
  ScrollBox->setFocus(Qt::OtherFocusReason);
}

void TMainWin::ShowPlayState(bool playing) {
  const QString name = playing ? QStringLiteral("Pause") : QStringLiteral("Play");
  PlayBtn->setIcon(GlyphIcon(playing ? Glyph::Pause : Glyph::Play));
  PlayBtn->setAccessibleName(name);
  PlayItem->setText(playing ? QStringLiteral("&Pause") : QStringLiteral("&Play"));
  PlayBtn->setToolTip(HintWithShortcut(name, PlayItem));
}

}  // namespace qm
