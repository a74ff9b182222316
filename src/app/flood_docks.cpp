#include "app/flood_docks.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDockWidget>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>
#include <array>
#include <cmath>

#include "app/frame_cursor.h"
#include "app/frame_view.h"
#include "app/plot_view.h"
#include "core/raster/grid_geometry.h"
#include "core/sequence/flow_series.h"
#include "core/sequence/frame_velocity.h"
#include "core/sequence/store_frames.h"
#include "core/sequence/workspace.h"
#include "core/time/time_scale.h"

namespace qm {

namespace {

// The pins' colours: apart from each other and from the water ramp.
const std::array<QColor, PinnedCells::kColours>& PinColours() {
  static const std::array<QColor, PinnedCells::kColours> colours{
      QColor(0x00, 0x00, 0x00), QColor(0xe6, 0x7e, 0x00), QColor(0x1b, 0x9e, 0x2e),
      QColor(0xd0, 0x20, 0xc0), QColor(0x00, 0xa0, 0xb0), QColor(0x8c, 0x56, 0x2a),
      QColor(0x80, 0x80, 0x00), QColor(0x60, 0x60, 0x60)};
  return colours;
}

constexpr int kDragPixels = 4;  // a press that moves less is a click

// The runs' lines, told apart where the pins share a colour.
Qt::PenStyle RunStyle(int32_t run) {
  static constexpr Qt::PenStyle kStyles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine,
                                             Qt::DashDotLine};
  return kStyles[static_cast<std::size_t>(run) % std::size(kStyles)];
}

// The hydrograph's quantities, in the order of its box.
enum PlotQuantity { kPlotDepth, kPlotSpeed, kPlotRating };

QString PinHint() {
  return QStringLiteral("Click a cell of the map to see its depth in every frame");
}

QString AxisTitle(int quantity) {
  return quantity == kPlotSpeed    ? QStringLiteral("V (m/s)")
         : quantity == kPlotRating ? QStringLiteral("HR")
                                   : QStringLiteral("H");
}

}  // namespace

// The pins and the profile line over the map, in the view's own pixels.
class MapMarks : public QWidget {
 public:
  explicit MapMarks(QWidget* view) : QWidget(view) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
  }
  struct Mark {
    QRectF cell;
    QColor colour;
    bool operator==(const Mark&) const = default;
  };

  // Marks that did not change are not painted again: the view beneath would
  // be painted with them, a second time for the same frame.
  void Show(std::vector<Mark> cells, std::optional<QLineF> line, QSize size) {
    if (cells == cells_ && line == line_ && size == this->size()) return;
    cells_ = std::move(cells);
    line_ = line;
    resize(size);
    raise();
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    for (const Mark& m : cells_) {
      const QRectF r =
          m.cell.width() < 7 ? QRectF(m.cell.center() - QPointF(3.5, 3.5), QSizeF(7, 7)) : m.cell;
      painter.setPen(QPen(Qt::white, 4));
      painter.drawRect(r);
      painter.setPen(QPen(m.colour, 2));
      painter.drawRect(r);
    }
    if (line_) {
      painter.setRenderHint(QPainter::Antialiasing);
      painter.setPen(QPen(Qt::white, 4));
      painter.drawLine(*line_);
      painter.setPen(QPen(Qt::black, 2, Qt::DashLine));
      painter.drawLine(*line_);
      painter.setBrush(Qt::yellow);
      painter.drawEllipse(line_->p1(), 3, 3);
      painter.drawEllipse(line_->p2(), 3, 3);
    }
  }

 private:
  std::vector<Mark> cells_;
  std::optional<QLineF> line_;
};

FloodDocks::FloodDocks(QMainWindow* window, FrameView* view, const Workspace& sequence,
                       const FrameCursor& cursor, std::function<int32_t()> zoomSixteenths)
    : QObject(window),
      window_(window),
      view_(view),
      sequence_(sequence),
      cursor_(cursor),
      zoom_(std::move(zoomSixteenths)) {
  hydrograph_ = new PlotView;
  hydrograph_->setObjectName(QStringLiteral("HydrographPlot"));
  hydrograph_->SetAxisTitles(QStringLiteral("frame"), QStringLiteral("H"));
  hydrograph_->SetEmptyText(PinHint());
  quantity_ = new QComboBox;
  quantity_->setObjectName(QStringLiteral("HydrographQuantity"));
  quantity_->setAccessibleName(QStringLiteral("Hydrograph of"));
  quantity_->addItems(
      {QStringLiteral("Depth"), QStringLiteral("Speed"), QStringLiteral("Hazard rating")});
  quantity_->setVisible(false);
  connect(quantity_, &QComboBox::currentIndexChanged, this, [this] { ShowHydrograph(); });
  hydrographDock_ = MakeDock(
      QStringLiteral("Hydrograph"), QStringLiteral("HydrographDock"), hydrograph_,
      [this] { return HydrographCsvText(); }, quantity_);

  auto* profiles = new QWidget;
  auto* layout = new QVBoxLayout(profiles);
  layout->setContentsMargins(0, 0, 0, 0);
  profileH_ = new PlotView;
  profileH_->setObjectName(QStringLiteral("ProfileHPlot"));
  profileH_->SetAxisTitles(QString(), QStringLiteral("H"));
  profileZ_ = new PlotView;
  profileZ_->setObjectName(QStringLiteral("ProfileZPlot"));
  profileZ_->SetAxisTitles(QStringLiteral("distance (map units)"), QStringLiteral("Z"));
  profileH_->SetEmptyText(
      QStringLiteral("Shift+drag across the map to see depth and terrain along a line"));
  profileV_ = new PlotView;
  profileV_->setObjectName(QStringLiteral("ProfileVPlot"));
  profileV_->SetAxisTitles(QString(), QStringLiteral("V (m/s)"));
  profileV_->setVisible(false);
  layout->addWidget(profileH_);
  layout->addWidget(profileV_);
  layout->addWidget(profileZ_);
  profileDock_ = MakeDock(QStringLiteral("Profile"), QStringLiteral("ProfileDock"), profiles,
                          [this] { return ProfileCsvText(); });

  marks_ = new MapMarks(view_);
  marks_->resize(view_->size());
  view_->installEventFilter(this);
  // H pins the cell under the pointer, as a click does.
  auto* pinKey = new QShortcut(QKeySequence(Qt::Key_H), window_);
  pinKey->setObjectName(QStringLiteral("PinCellShortcut"));
  connect(pinKey, &QShortcut::activated, this, [this] {
    if (view_->rect().contains(pointer_)) TogglePinAt(pointer_);
  });
}

FloodDocks::~FloodDocks() = default;

QDockWidget* FloodDocks::MakeDock(const QString& title, const QString& name, QWidget* plots,
                                  const std::function<std::string()>& csv, QWidget* beside) {
  auto* dock = new QDockWidget(title, window_);
  dock->setObjectName(name);
  auto* body = new QWidget;
  auto* layout = new QVBoxLayout(body);
  layout->setContentsMargins(2, 2, 2, 2);
  auto* menuButton = new QToolButton;
  menuButton->setText(QStringLiteral("Menu"));
  menuButton->setAccessibleName(title + QStringLiteral(" menu"));
  menuButton->setPopupMode(QToolButton::InstantPopup);
  auto* menu = new QMenu(menuButton);
  QAction* copy = menu->addAction(QStringLiteral("Copy as CSV"));
  copy->setObjectName(name + QStringLiteral("Copy"));
  connect(copy, &QAction::triggered, this,
          [csv] { QApplication::clipboard()->setText(QString::fromStdString(csv())); });
  menuButton->setMenu(menu);
  auto* top = new QHBoxLayout;
  top->addWidget(menuButton);
  if (beside) top->addWidget(beside);
  top->addStretch(1);
  layout->addLayout(top);
  layout->addWidget(plots, 1);
  dock->setWidget(body);
  window_->addDockWidget(Qt::BottomDockWidgetArea, dock);
  dock->hide();
  return dock;
}

std::optional<CellIndex> FloodDocks::CellAtPixel(QPoint pixel) const {
  const GridHeader& g = sequence_.FramesGeoref();
  if (!sequence_.HasFrames() || pixel.x() < 0 || pixel.y() < 0) return std::nullopt;
  const int64_t zoom = zoom_();
  const CellIndex cell{static_cast<int32_t>(int64_t{pixel.x()} * 16 / zoom),
                       static_cast<int32_t>(int64_t{pixel.y()} * 16 / zoom)};
  if (cell.col >= g.Cols || cell.row >= g.Rows) return std::nullopt;
  return cell;
}

MapPoint FloodDocks::MapAtPixel(QPointF pixel) const {
  return ViewToMap(sequence_.FramesGeoref(), zoom_(), pixel.x(), pixel.y());
}

void FloodDocks::TogglePinAt(QPoint pixel) {
  const std::optional<CellIndex> cell = CellAtPixel(pixel);
  if (!cell) return;
  pins_.Toggle(*cell);
  ShowHydrograph();
  hydrographDock_->setVisible(!pins_.Empty());
  MarkTheMap();
}

void FloodDocks::ProfileBetween(QPointF from, QPointF to) {
  const GridHeader& g = sequence_.FramesGeoref();
  if (!sequence_.HasFrames()) return;
  // Points dragged beyond the map are brought back to its edge.
  line_ = std::pair(OntoGrid(g, MapAtPixel(from)), OntoGrid(g, MapAtPixel(to)));
  ShowProfile();
  profileDock_->show();
  MarkTheMap();
}

void FloodDocks::SetDebrisFactor(double debrisFactor) {
  debrisFactor_ = debrisFactor;
  ShowHydrograph();
}

std::vector<Hydrograph> FloodDocks::PinnedSeries(bool withFlow) const {
  std::vector<Hydrograph> series;
  const StoreFrames cells = sequence_.Cells();
  for (const Pin& p : pins_.Pins())
    series.push_back({p.cell, HydrographAt(cells, sequence_.FramesGeoref().Cols, p.cell)});
  if (withFlow) AddFlowSeries(sequence_, series, debrisFactor_);
  return series;
}

std::string FloodDocks::HydrographCsvText() const {
  const std::vector<Hydrograph> series = PinnedSeries(true);
  return series.empty() ? std::string()
                        : HydrographCsv(sequence_.FileNames(), series, sequence_.Times());
}

const VelocityCells& FloodDocks::ShownVelocity() {
  const std::pair<int32_t, uint64_t> which{cursor_.Frame(), sequence_.FramesGeneration()};
  if (which == velocityOf_) return velocity_;
  velocityOf_ = which;
  velocity_ = {};
  try {
    velocity_ = FrameVelocity(sequence_, cursor_.Frame());
  } catch (const LoadError&) {  // the window says so; the profile shows no speed
  }
  return velocity_;
}

std::string FloodDocks::ProfileCsvText() const {
  if (!line_ || !sequence_.HasFrames()) return {};
  std::vector<ProfileSample> samples =
      ProfileAlong(sequence_.FramesGeoref(), line_->first, line_->second, sequence_.Cells(),
                   cursor_.Frame(), sequence_.DemGrid(), sequence_.DemNoData());
  const VelocityCells& v = const_cast<FloodDocks*>(this)->ShownVelocity();
  if (v.vx && v.vy) AddProfileSpeed(samples, *v.vx, *v.vy);
  return ProfileCsv(samples, v.vx && v.vy);
}

// Each pinned cell has a line for each run, in the pin's colour and the
// run's style; the runs are read at the map point of run 0's cell.
void FloodDocks::ShowHydrograph() {
  hydrograph_->SetEmptyText(PinHint());
  if (pins_.Empty()) {
    hydrograph_->SetSeries({});
    hydrograph_->SetLegend({});
    hydrographDock_->setWindowTitle(QStringLiteral("Hydrograph"));
    return;
  }
  quantity_->setVisible(RunHasVelocity(sequence_));
  const int quantity =
      quantity_->isVisibleTo(hydrographDock_) ? quantity_->currentIndex() : kPlotDepth;
  std::vector<Hydrograph> pinned;
  try {
    pinned = PinnedSeries(quantity != kPlotDepth);
  } catch (const LoadError& e) {  // a frame's velocity unreadable: said in the plot
    hydrograph_->SetSeries({});
    hydrograph_->SetEmptyText(QString::fromUtf8(e.what()));
    return;
  }
  // Speed and rating are the first run's; depth has a line for every run.
  const int32_t runs = quantity == kPlotDepth ? std::max<int32_t>(1, sequence_.RunCount()) : 1;
  const std::optional<std::vector<TimeScale>> time = RunsTimeScale();
  const GridGeometry lead = GridGeometry::Of(sequence_.FramesGeoref());
  std::vector<PlotSeries> series;
  for (std::size_t i = 0; i < pinned.size(); ++i) {
    const Pin& p = pins_.Pins()[i];
    for (int32_t r = 0; r < runs; ++r) {
      std::vector<float> others;
      const std::vector<float>* y = quantity == kPlotSpeed    ? &pinned[i].speed
                                    : quantity == kPlotRating ? &pinned[i].hr
                                                              : &pinned[i].h;
      if (r > 0) {
        const GridHeader& grid = sequence_.RunGeoref(r);
        const std::optional<CellIndex> cell =
            GridGeometry::Of(grid).CellHolding(lead.CentreOf(p.cell));
        if (!cell) continue;
        others = HydrographAt(StoreFrames(sequence_.RunAt(r).Store()), grid.Cols, *cell);
        y = &others;
      }
      PlotSeries s;
      s.colour = PinColours()[static_cast<std::size_t>(p.colour)];
      s.style = RunStyle(r);
      const std::vector<double>* x = time ? &(*time)[static_cast<std::size_t>(r)].x : nullptr;
      for (std::size_t k = 0; k < y->size(); ++k) {
        s.x.push_back(x && k < x->size() ? (*x)[k] : static_cast<double>(k + 1));
        s.y.push_back(static_cast<double>((*y)[k]));
      }
      series.push_back(std::move(s));
    }
  }
  std::vector<PlotLegendEntry> legend;
  for (int32_t r = 0; runs > 1 && r < runs; ++r)
    legend.push_back({QString::fromStdString(sequence_.RunName(r)), RunStyle(r)});
  hydrograph_->SetSeries(std::move(series));
  hydrograph_->SetLegend(std::move(legend));
  hydrograph_->SetAxisTitles(
      time ? QString::fromStdString(time->front().title) : QStringLiteral("frame"),
      AxisTitle(quantity));
  hydrograph_->SetMarker(CurrentFrameX());
  hydrographDock_->setWindowTitle(QString::fromStdString(
      HydrographTitle(pins_.Pins(), sequence_.DemGrid(), sequence_.DemNoData())));
}

std::optional<std::vector<TimeScale>> FloodDocks::RunsTimeScale() const {
  std::vector<TimeAxis> times;
  for (int32_t r = 0; r < std::max<int32_t>(1, sequence_.RunCount()); ++r)
    times.push_back(sequence_.Times(r));
  return SharedTimeScale(times);
}

void FloodDocks::ShowRuns() {
  ShowHydrograph();
}

double FloodDocks::CurrentFrameX() const {
  const int32_t k = cursor_.Frame();
  const std::optional<std::vector<TimeScale>> time = RunsTimeScale();
  if (time && k >= 0 && static_cast<std::size_t>(k) < time->front().x.size())
    return time->front().x[static_cast<std::size_t>(k)];
  return static_cast<double>(k) + 1.0;  // frames count from 1
}

void FloodDocks::ShowProfile() {
  if (!line_) {
    profileH_->SetSeries({});
    profileZ_->SetSeries({});
    profileV_->SetSeries({});
    profileDock_->setWindowTitle(QStringLiteral("Profile"));
    return;
  }
  const std::vector<ProfileSample> samples =
      ProfileAlong(sequence_.FramesGeoref(), line_->first, line_->second, sequence_.Cells(),
                   cursor_.Frame(), sequence_.DemGrid(), sequence_.DemNoData());
  PlotSeries h{{}, {}, QColor(0x20, 0x50, 0xd0)};
  PlotSeries z{{}, {}, QColor(0x8c, 0x56, 0x2a)};
  for (const ProfileSample& s : samples) {
    h.x.push_back(s.distance);
    h.y.push_back(static_cast<double>(s.h));
    z.x.push_back(s.distance);
    z.y.push_back(static_cast<double>(s.z));
  }
  profileH_->SetSeries({h});
  profileZ_->SetSeries({z});
  const VelocityCells& velocity = ShownVelocity();
  profileV_->setVisible(velocity.vx && velocity.vy);
  if (profileV_->isVisibleTo(profileDock_)) {
    std::vector<ProfileSample> flowing = samples;
    AddProfileSpeed(flowing, *velocity.vx, *velocity.vy);
    PlotSeries v{{}, {}, QColor(0x10, 0x80, 0x60)};
    for (const ProfileSample& s : flowing) {
      v.x.push_back(s.distance);
      v.y.push_back(static_cast<double>(s.speed));
    }
    profileV_->SetSeries({v});
  }
  const std::string time = sequence_.Times().Text(cursor_.Frame());
  profileDock_->setWindowTitle(
      QStringLiteral("Profile: frame %1%2, %3 long")
          .arg(cursor_.Frame() + 1)
          .arg(time.empty() ? QString() : QStringLiteral(" \u00B7 ") + QString::fromStdString(time))
          .arg(samples.empty() ? 0.0 : samples.back().distance, 0, 'f', 1));
}

void FloodDocks::MarkTheMap() {
  const double perCell = zoom_() / 16.0;
  std::vector<MapMarks::Mark> cells;
  for (const Pin& p : pins_.Pins()) {
    cells.push_back({QRectF(p.cell.col * perCell, p.cell.row * perCell, perCell, perCell),
                     PinColours()[static_cast<std::size_t>(p.colour)]});
  }
  std::optional<QLineF> line;
  const GridHeader& g = sequence_.FramesGeoref();
  const auto pixel = [&](MapPoint m) {
    const ViewPoint v = MapToView(g, zoom_(), m);
    return QPointF(v.x, v.y);
  };
  if (dragFrom_ && dragTo_) {
    line = QLineF(*dragFrom_, *dragTo_);
  } else if (line_) {
    line = QLineF(pixel(line_->first), pixel(line_->second));
  }
  marks_->Show(std::move(cells), line, view_->size());
}

void FloodDocks::Update() {
  if (sequence_.FramesGeneration() != framesSeen_) {  // new frames: keep what they still hold
    framesSeen_ = sequence_.FramesGeneration();
    const bool hadPins = !pins_.Empty();
    const bool hadLine = line_.has_value();
    const GridHeader& g = sequence_.FramesGeoref();
    if (!sequence_.HasFrames()) {
      pins_.Clear();
      line_.reset();
    } else {
      pins_.KeepInside(g.Cols, g.Rows);
      if (line_ && !(OnGrid(g, line_->first) && OnGrid(g, line_->second))) line_.reset();
    }
    ShowHydrograph();
    if (!line_) ShowProfile();
    // What they showed is gone with the old frames.
    if (hadPins && pins_.Empty()) hydrographDock_->hide();
    if (hadLine && !line_) profileDock_->hide();
  }
  hydrograph_->SetMarker(CurrentFrameX());
  if (line_) ShowProfile();
  MarkTheMap();
}

bool FloodDocks::eventFilter(QObject* watched, QEvent* event) {
  if (watched != view_) return false;
  switch (event->type()) {
    case QEvent::Resize:
      MarkTheMap();
      break;
    case QEvent::MouseButtonPress: {
      auto* e = static_cast<QMouseEvent*>(event);
      if (e->button() != Qt::LeftButton) break;
      pressedAt_ = e->position().toPoint();
      if (e->modifiers() & Qt::ShiftModifier) dragFrom_ = e->position();
      break;
    }
    case QEvent::MouseMove: {
      auto* e = static_cast<QMouseEvent*>(event);
      pointer_ = e->position().toPoint();
      if (dragFrom_) {
        dragTo_ = e->position();
        MarkTheMap();
      }
      break;
    }
    case QEvent::MouseButtonRelease: {
      auto* e = static_cast<QMouseEvent*>(event);
      if (e->button() != Qt::LeftButton || !pressedAt_) break;
      const QPoint from = *pressedAt_;
      pressedAt_.reset();
      if (dragFrom_) {
        const QPointF start = *dragFrom_;
        dragFrom_.reset();
        dragTo_.reset();
        if ((e->position().toPoint() - from).manhattanLength() >= kDragPixels) {
          ProfileBetween(start, e->position());
        } else {
          MarkTheMap();
        }
      } else if ((e->position().toPoint() - from).manhattanLength() < kDragPixels) {
        TogglePinAt(from);
      }
      break;
    }
    default:
      break;
  }
  return false;
}

}  // namespace qm
