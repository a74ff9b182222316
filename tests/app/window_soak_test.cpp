// A seeded run of random commands against the real window: good and bad
// opens, terrains, zooms, steps, list picks, playback, refreshes, rate edits
// and pointer moves. After every command the window must agree with its
// sequence and with what the commands did, and show only the messages the
// command called for.
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QLocale>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <optional>
#include <random>

#include "core/flood/flood_map_image.h"
#include "window_state.h"

using namespace qm;
using namespace qm::test;

namespace {

constexpr int kCommands = 4000;
constexpr uint32_t kSeed = 20240607;  // QM_SOAK_SEED runs another

uint32_t Seed() {
  bool ok = false;
  const uint32_t seed = qEnvironmentVariable("QM_SOAK_SEED").toUInt(&ok);
  return ok ? seed : kSeed;
}

// Frames of two sizes, terrains of several, and broken files, all named so
// that their sort by the user's order is their byte order.
struct SoakFiles {
  explicit SoakFiles(std::mt19937& random) : random_(random) {
    for (int i = 1; i <= 5; ++i) wide << Frame(QStringLiteral("a%1.asc").arg(i), 6, 4);
    for (int i = 1; i <= 3; ++i) tall << Frame(QStringLiteral("b%1.asc").arg(i), 3, 5);
    const struct {
      const char* name;
      int cols, rows;
    } grounds[] = {{"t_same.asc", 6, 4}, {"t_small.asc", 2, 2}, {"t_big.asc", 9, 7}};
    for (const auto& t : grounds) {
      terrains << folder.Write(t.name, GridText(t.cols, t.rows, Values(t.cols * t.rows, 50)));
    }
    broken << folder.Write("x_empty.asc", QString())
           << folder.Write("x_junk.asc", QStringLiteral("\x01\x02 PK junk \x7f\n"))
           << folder.Write("x_short.asc", GridText(6, 4, Values(24, 1)).chopped(30));
  }

  std::vector<double> Values(int count, double scale) {
    std::vector<double> v(static_cast<std::size_t>(count));
    std::uniform_int_distribution<int> wet(0, 3);
    for (double& x : v) x = wet(random_) == 0 ? 0.0 : scale * (wet(random_) + 1) / 4.0;
    return v;
  }

  QString Frame(const QString& name, int cols, int rows) {
    return folder.Write(name, GridText(cols, rows, Values(cols * rows, 2)));
  }

  // A file of the same size with other depths, as a model writes it anew.
  void Rewrite(const QString& path) {
    const bool isWide = wide.contains(path);
    Frame(QFileInfo(path).fileName(), isWide ? 6 : 3, isWide ? 4 : 5);
  }

  GridFolder folder;
  QStringList wide;
  QStringList tall;
  QStringList terrains;
  QStringList broken;

 private:
  std::mt19937& random_;
};

class Soak {
 public:
  explicit Soak(uint32_t seed) : random_(seed), files_(random_) {}

  // One random command; then the window must agree with everything.
  void Step(int number);

 private:
  using Command = void (Soak::*)();
  struct Choice {
    const char* name;
    Command run;
    int weight;
  };

  int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
  bool OneIn(int n) { return Below(n) == 0; }
  template <typename T>
  const T& Any(const QList<T>& from) {
    return from[Below(static_cast<int>(from.size()))];
  }
  QStringList Some(const QStringList& from);

  void OpenGood();
  void OpenBad();
  void OpenCancelled();
  void LoadGoodTerrain();
  void LoadBadTerrain();
  void ZoomIn() { w_->Win->ZoomInButton->click(); }
  void ZoomOut() { w_->Win->ZoomOutButton->click(); }
  void Back() { w_->Win->BackBtn->click(); }
  void Forward() { w_->Win->FwdBtn->click(); }
  void PickWithKey();
  void Play();
  void RefreshRewritten();
  void RefreshHalfWritten();
  void EditRate();
  void MovePointer();
  void CloseAndStartAgain();

  // What must hold after every command.
  void CheckInvariants(const QString& where);
  // A refused command: one message naming `path`, and nothing changed.
  void ExpectRefusal(const WindowState& before, const QString& path);

  std::mt19937 random_;
  SoakFiles files_;
  std::unique_ptr<TestWindow> w_ = std::make_unique<TestWindow>();
  QStringList shownFiles_;                // what the list must hold
  QStringList readout_{{}, {}, {}};       // panels 2 to 4 since the last move
  std::optional<QPoint> pointer_;         // where it rests on the view, once moved
  QStringList expectedMessages_;          // of the command that ran
  std::optional<WindowState> unchanged_;  // the state a refused command must keep
};

QStringList Soak::Some(const QStringList& from) {
  QStringList chosen;
  for (const QString& f : from) {
    if (OneIn(2)) chosen << f;
  }
  if (chosen.isEmpty()) chosen << Any(from);
  std::shuffle(chosen.begin(), chosen.end(), random_);
  return chosen;
}

void Soak::OpenGood() {
  QStringList chosen = Some(OneIn(3) ? files_.tall : files_.wide);
  w_->Open(chosen);
  chosen.sort();
  shownFiles_ = chosen;
}

// One bad file among good ones: broken, or of another size than the first.
void Soak::OpenBad() {
  QStringList chosen = Some(files_.wide);
  const QString bad = OneIn(3) ? Any(files_.tall) : Any(files_.broken);
  chosen.insert(Below(static_cast<int>(chosen.size()) + 1), bad);
  const WindowState before = TakeState(*w_);
  w_->Open(chosen);
  ExpectRefusal(before, bad);
}

void Soak::OpenCancelled() {
  const WindowState before = TakeState(*w_);
  w_->Open({});
  unchanged_ = before;
}

void Soak::LoadGoodTerrain() {
  w_->LoadTerrain(Any(files_.terrains));
}

void Soak::LoadBadTerrain() {
  const bool cancel = OneIn(4);
  const QString bad = Any(files_.broken);
  const WindowState before = TakeState(*w_);
  w_->LoadTerrain(cancel ? QString() : bad);
  if (cancel) {
    unchanged_ = before;
  } else {
    ExpectRefusal(before, bad);
  }
}

void Soak::PickWithKey() {
  const Qt::Key keys[] = {Qt::Key_Down, Qt::Key_Up, Qt::Key_Home, Qt::Key_End};
  QTest::keyClick(w_->Win->FileListBox, keys[Below(4)]);
}

void Soak::Play() {
  // Played from the event loop; now and then a second click stops it part-way.
  const int clicks = OneIn(3) ? 2 : 1;
  for (int i = 0; i < clicks; ++i) {
    w_->Win->PlayBtn->click();
  }
  QTRY_VERIFY(!w_->Win->Playing());
}

// Refresh also adds the files of the frames' name pattern: all of one size.
void Soak::RefreshRewritten() {
  if (!shownFiles_.isEmpty()) files_.Rewrite(Any(shownFiles_));
  w_->Win->RefreshBtn->click();
  if (!shownFiles_.isEmpty())
    shownFiles_ = files_.wide.contains(shownFiles_.front()) ? files_.wide : files_.tall;
}

// The model is still writing one file: the refresh is refused, and the file
// is whole again afterwards.
void Soak::RefreshHalfWritten() {
  if (shownFiles_.isEmpty()) return RefreshRewritten();
  const QString path = Any(shownFiles_);
  QFile file(path);
  file.open(QIODevice::ReadOnly);
  const QByteArray whole = file.readAll();
  file.close();
  files_.folder.Write(QFileInfo(path).fileName(), QString::fromUtf8(whole.chopped(30)));
  const WindowState before = TakeState(*w_);
  w_->Win->RefreshBtn->click();
  ExpectRefusal(before, path);
  files_.folder.Write(QFileInfo(path).fileName(), QString::fromUtf8(whole));
}

// A user's edit of the rate box, at a high rate, a low one, zero or nonsense.
void Soak::EditRate() {
  const struct {
    const char* text;
    bool accepted;
  } rates[] = {{"1000", true}, {"250", true}, {"-40", true},   {"0", false},  {"fast", false},
               {"", false},    {"-", false},  {"1e39", false}, {"2,5", false}};
  const auto& rate = rates[Below(static_cast<int>(std::size(rates)))];
  const QString text = QString::fromLatin1(rate.text);
  QLineEdit* edit = w_->Win->FPSBox->lineEdit();
  edit->setText(text);
  emit edit->textEdited(text);
  // A refusal is said in the status bar, never in a box.
  const bool refused =
      w_->Win->NoticeStatus->text().startsWith(QStringLiteral("Frames/s: '%1'").arg(text));
  QVERIFY2(refused != rate.accepted, rate.text);
}

// Over the view, or dragged beyond its edges with the button held.
void Soak::MovePointer() {
  const int x = Below(w_->Win->MainImage->width() + 80) - 40;
  const int y = Below(w_->Win->MainImage->height() + 80) - 40;
  const bool outside = !w_->Win->MainImage->rect().contains(x, y);
  w_->MoveMouse(x, y, outside || OneIn(3) ? Qt::LeftButton : Qt::NoButton);
  pointer_ = w_->Win->MainImage->mapTo(w_->Win->ScrollBox->viewport(), QPoint(x, y));
}

// Nothing loaded and the terrain-only view come back now and then.
void Soak::CloseAndStartAgain() {
  w_->Win->close();
  if (w_->Win->isVisible()) expectedMessages_ << QStringLiteral("the window closed");
  w_ = std::make_unique<TestWindow>();
  shownFiles_.clear();
  readout_ = QStringList{{}, {}, {}};
  pointer_.reset();
}

void Soak::ExpectRefusal(const WindowState& before, const QString& path) {
  unchanged_ = before;
  if (w_->Messages.size() == 1 && w_->Messages[0].contains(QFileInfo(path).fileName())) {
    expectedMessages_ = w_->Messages;
  } else {
    expectedMessages_ << QStringLiteral("one message naming ") + QFileInfo(path).fileName();
  }
}

void Soak::Step(int number) {
  static const Choice choices[] = {
      {"open", &Soak::OpenGood, 6},
      {"open a bad file", &Soak::OpenBad, 3},
      {"cancel open", &Soak::OpenCancelled, 1},
      {"load DEM", &Soak::LoadGoodTerrain, 3},
      {"load a bad DEM", &Soak::LoadBadTerrain, 2},
      {"zoom in", &Soak::ZoomIn, 5},
      {"zoom out", &Soak::ZoomOut, 5},
      {"back", &Soak::Back, 5},
      {"forward", &Soak::Forward, 5},
      {"pick with a key", &Soak::PickWithKey, 4},
      {"play", &Soak::Play, 3},
      {"refresh", &Soak::RefreshRewritten, 3},
      {"refresh a half-written file", &Soak::RefreshHalfWritten, 2},
      {"edit the rate", &Soak::EditRate, 4},
      {"move the pointer", &Soak::MovePointer, 12},
      {"close and start again", &Soak::CloseAndStartAgain, 1},
  };
  int total = 0;
  for (const Choice& c : choices) total += c.weight;
  int pick = Below(total);
  const Choice* choice = choices;
  while (pick >= choice->weight) pick -= (choice++)->weight;

  w_->Messages.clear();
  expectedMessages_.clear();
  unchanged_.reset();
  (this->*choice->run)();
  CheckInvariants(QStringLiteral("command %1 (%2)").arg(number).arg(choice->name));
}

void Soak::CheckInvariants(const QString& where) {
  const TMainWinTestAccess& win = *w_->Win;
  const Workspace& seq = win.Sequence();
  QStringList faults;
  if (w_->Messages != expectedMessages_) {
    faults << QStringLiteral("messages [%1], expected [%2]")
                  .arg(w_->Messages.join(u'|'), expectedMessages_.join(u'|'));
  }
  if (unchanged_) {
    const QString difference = StateDifference(*unchanged_, TakeState(*w_));
    if (!difference.isEmpty()) faults << QStringLiteral("changed: ") + difference;
  }
  const int32_t count = seq.FrameCount();
  if (count == 0 ? win.Cursor().Frame() != 0
                 : win.Cursor().Frame() < 0 || win.Cursor().Frame() >= count)
    faults << QStringLiteral("current frame %1 of %2").arg(win.Cursor().Frame()).arg(count);
  if (w_->ListItems() != shownFiles_ || count != shownFiles_.size())
    faults << QStringLiteral("list [%1]").arg(w_->ListItems().join(u','));
  const QStringList maps =
      count > 0 ? QStringList{QStringLiteral("Maximum depth"), QStringLiteral("Arrival (frame)"),
                              QStringLiteral("Duration (frames)")}
                : QStringList();
  if (w_->MapEntries() != maps)
    faults << QStringLiteral("map entries [%1]").arg(w_->MapEntries().join(u','));
  if (count > 0 && win.FileListBox->currentIndex() != win.Cursor().Frame() &&
      !FloodMapAtEntry(win.FileListBox->currentIndex(), count))
    faults << QStringLiteral("list selection %1").arg(win.FileListBox->currentIndex());
  if (win.ZoomSixteenths() < 1 || win.ZoomSixteenths() > 256)
    faults << QStringLiteral("zoom %1").arg(win.ZoomSixteenths());
  if (const QString display = DisplayFault(*w_); !display.isEmpty()) faults << display;
  // The readout follows what is shown, at the resting pointer.
  if (pointer_) {
    const QPoint at = win.MainImage->mapFrom(win.ScrollBox->viewport(), *pointer_);
    const int x = at.x();
    const int y = at.y();
    const std::optional<FloodMap> map = FloodMapAtEntry(win.FileListBox->currentIndex(), count);
    const Readout r = map ? seq.MapReadoutAt(*map, win.ZoomSixteenths(), x, y)
                          : seq.ReadoutAt(win.Cursor().Picture(), win.ZoomSixteenths(), x, y);
    readout_ = {QString::fromStdString(r.File), QString::fromStdString(r.Map),
                QString::fromStdString(r.Value)};
  }
  const QStringList panels = {QString::fromStdString(seq.HRangeText()),
                              QString::fromStdString(seq.ZRangeText()), readout_[0], readout_[1],
                              readout_[2]};
  for (int i = 0; i < kStatusPanels; ++i) {
    if (win.PanelText(i) != panels[i])
      faults
          << QStringLiteral("panel %1 '%2', expected '%3'").arg(i).arg(win.PanelText(i), panels[i]);
  }
  if (QApplication::overrideCursor()) faults << QStringLiteral("the hourglass stayed");
  if (!faults.isEmpty()) QFAIL(qPrintable(where + QStringLiteral(": ") + faults.join(u"; ")));
}

}  // namespace

class WindowSoakTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    locale_ = QLocale();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  }
  void cleanupTestCase() { QLocale::setDefault(locale_); }

  void RandomCommandsKeepTheWindowTrue();

 private:
  QLocale locale_;
};

void WindowSoakTest::RandomCommandsKeepTheWindowTrue() {
  const uint32_t seed = Seed();
  Soak soak(seed);
  for (int i = 0; i < kCommands; ++i) {
    soak.Step(i);
    if (QTest::currentTestFailed()) return qWarning("seed %u", seed);
  }
}

QTEST_MAIN(WindowSoakTest)
#include "window_soak_test.moc"
