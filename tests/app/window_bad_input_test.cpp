// Files that are not good grids, given to File > Open, File > Load DEM and
// Refresh: each gives one message naming the file and leaves everything as
// it was. Awkward but good paths open; a failing allocation is refused the
// same way.
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>
#include <functional>

#include "allocation_probe.h"
#include "window_state.h"

using namespace qm;
using namespace qm::test;

namespace {

enum class Command { Open, LoadDem, Refresh };

// Puts the bad input at `path`, whatever was there.
using Maker = std::function<void(const QString& path)>;

void Put(const QString& path, const QByteArray& bytes) {
  QFile::remove(path);
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly))
    qFatal("cannot write %s: %s", qPrintable(path), qPrintable(file.errorString()));
  file.write(bytes);
}

Maker Bytes(const QByteArray& bytes) {
  return [bytes](const QString& path) { Put(path, bytes); };
}

Maker Text(const QString& text) {
  return Bytes(text.toUtf8());
}

// The header of a 2 x 1 grid, as the good frames have.
QString Header(const QString& cols = QStringLiteral("2"),
               const QString& rows = QStringLiteral("1")) {
  return QStringLiteral(
             "ncols %1\nnrows %2\nxllcorner 0\nyllcorner 0\ncellsize 1\nNODATA_value -9999\n")
      .arg(cols, rows);
}

QByteArray Junk() {
  QByteArray bytes;
  uint32_t x = 12345;
  for (int i = 0; i < 300; ++i) {
    x = x * 1103515245u + 12345u;
    bytes.append(static_cast<char>(x >> 24));
  }
  return bytes;
}

QByteArray Png() {
  QImage picture(4, 4, QImage::Format_RGB32);
  picture.fill(Qt::blue);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, "PNG");
  return bytes;
}

struct BadInput {
  const char* name;
  Maker make;
  QString says;            // what the message tells about the file
  bool frameOnly = false;  // a question of the sequence's own size
  bool unreadable = false;
  QString refreshSays = {};     // when Refresh finds another fault first
  bool goneForRefresh = false;  // Refresh keeps the frame of a file that is no more
};

const std::vector<BadInput>& BadInputs() {
  static const std::vector<BadInput> rows = {
      {"empty file", Bytes({}), "the file is empty"},
      {"binary junk", Bytes(Junk()), "binary data"},
      {"PNG renamed", Bytes(Png()), "binary data"},
      {"header only", Text(Header()), "ends after 0 of 2 cell values"},
      // Refresh compares the size with the sequence's first.
      {"two billion square", Text(Header("2000000000", "2000000000") + "1 2 3\n"), "needed", false,
       false, "every frame must have the same size"},
      {"negative dimensions", Text(Header("-2", "1") + "1 2\n"), "is negative"},
      {"decimal comma", Text(Header() + "1,5 0,0\n"), "is not a number"},
      {"stray word", Text(Header() + "1 oops 0\n"), "cell 2 of 2 is not a number: 'oops'"},
      {"truncated mid-number", Text(Header() + QStringLiteral("1.25 0.75\n").left(3)),
       "ends after 1 of 2 cell values"},
      {"Ctrl-Z before the end", Text(Header() + "1\x1a 0\n"), "Ctrl-Z"},
      {"missing",
       [](const QString& path) { QFile::remove(path); },
       "cannot open the file",
       false,
       false,
       {},
       true},
      {"no read permission",
       [](const QString& path) {
         Put(path, GridText(2, 1, {1, 0}).toUtf8());
         QFile::setPermissions(path, {});
       },
       "cannot open the file", false, true},
      {"directory",
       [](const QString& path) {
         QFile::remove(path);
         QDir().mkdir(path);
       },
       "it is a directory",
       false,
       false,
       {},
       true},
      {"other dimensions", Text(GridText(3, 1, {1, 1, 1})), "every frame must have the same size",
       true},
  };
  return rows;
}

const char* CommandName(Command command) {
  switch (command) {
    case Command::Open:
      return "open";
    case Command::LoadDem:
      return "load DEM";
    case Command::Refresh:
      return "refresh";
  }
  return "";
}

void AddCommandRows(const std::function<bool(Command)>& applies, const char* what, int index) {
  for (Command command : {Command::Open, Command::LoadDem, Command::Refresh}) {
    if (applies(command)) QTest::addRow("%s: %s", CommandName(command), what) << command << index;
  }
}

// A sequence of three frames of cols x rows over a terrain, on its second
// frame, zoomed in, with a readout in the panels: a state that a failed
// command could spoil in many ways.
struct LoadedWindow {
  explicit LoadedWindow(int cols = 2, int rows = 1) : cols_(cols), rows_(rows) {
    for (int i = 1; i <= 3; ++i) frames << Frame(QStringLiteral("h%1.asc").arg(i), i);
    goodFrame = Frame(QStringLiteral("g.asc"), 4.0);
    w.Open(frames);
    w.LoadTerrain(folder.Write("dem.asc", GridText(2, 1, {5.0, 7.0})));
    w.Win->FwdBtn->click();
    w.Win->ZoomInButton->click();
    w.MoveMouse(20, 5);
  }

  // `depth` in the first cell, the others dry; cheap to build however big.
  QString Frame(const QString& name, double depth) const {
    return folder.Write(name, Header(QString::number(cols_), QString::number(rows_)) +
                                  QString::number(depth) +
                                  QStringLiteral(" 0").repeated(cols_ * rows_ - 1) + u'\n');
  }

  // Where the bad input goes: a file of the sequence for Refresh, else a new one.
  QString Target(Command command, const QString& name) const {
    return command == Command::Refresh ? frames[1] : folder.Path(name);
  }

  // Open takes the file alone, or with a good frame beside it.
  void Run(Command command, const QString& path, bool besideGoodFrame = false) {
    switch (command) {
      case Command::Open:
        w.Open(besideGoodFrame ? QStringList{path, goodFrame} : QStringList{path});
        break;
      case Command::LoadDem:
        w.LoadTerrain(path);
        break;
      case Command::Refresh:
        w.Win->RefreshBtn->click();
        break;
    }
  }

  GridFolder folder;
  QStringList frames;
  QString goodFrame;  // not in the sequence
  TestWindow w;

 private:
  int cols_;
  int rows_;
};

// Root reads every file: to meet an unreadable one it must act as another user
// for a while. The folder must let that user in.
class AsOtherUser {
 public:
  explicit AsOtherUser(const QString& folder) {
    if (::geteuid() != 0) return;
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    active_ = ::seteuid(kNobody) == 0;
    failed_ = !active_;
  }
  ~AsOtherUser() {
    if (active_ && ::seteuid(0) != 0) qFatal("cannot become root again");
  }
  AsOtherUser(const AsOtherUser&) = delete;
  AsOtherUser& operator=(const AsOtherUser&) = delete;

  bool Failed() const { return failed_; }

 private:
  static constexpr uid_t kNobody = 65534;
  bool active_ = false;
  bool failed_ = false;
};

QString Listing(const QStringList& messages) {
  return QStringLiteral("messages: [%1]").arg(messages.join(QStringLiteral(" | ")));
}

// Exactly one message; it names the file and says `says`.
void CheckOneMessage(const QStringList& messages, const QString& path, const QString& says) {
  QVERIFY2(messages.size() == 1, qPrintable(Listing(messages)));
  QVERIFY2(messages[0].contains(QFileInfo(path).fileName()), qPrintable(Listing(messages)));
  QVERIFY2(messages[0].contains(says), qPrintable(Listing(messages)));
}

void CheckUnchanged(LoadedWindow& loaded, const WindowState& before) {
  const QString difference = StateDifference(before, TakeState(loaded.w));
  QVERIFY2(difference.isEmpty(), qPrintable(difference));
  const QString display = DisplayFault(loaded.w);
  QVERIFY2(display.isEmpty(), qPrintable(display));
}

// A name with spaces and letters beyond ASCII, in a folder of the same kind.
QString AwkwardPath(const GridFolder& folder) {
  const QString dir = folder.Path(QStringLiteral("Überflutung März 2024"));
  QDir().mkpath(dir);
  return dir + QStringLiteral("/Tiefe ø 1 – naß.asc");
}

}  // namespace

Q_DECLARE_METATYPE(Command)

class WindowBadInputTest : public QObject {
  Q_OBJECT

 private slots:
  void BadInputChangesNothing_data();
  void BadInputChangesNothing();
  void AwkwardPathOpens_data();
  void AwkwardPathOpens();
  void SmallerTerrainLeavesUncoveredCellsBare();
  void PositiveNoDataDepthsShowTheTerrain();
  void SequenceBeyondMemoryIsRefusedBeforeReading();
  void FailedAllocationChangesNothing_data();
  void FailedAllocationChangesNothing();
};

void WindowBadInputTest::BadInputChangesNothing_data() {
  QTest::addColumn<Command>("command");
  QTest::addColumn<int>("row");
  for (int i = 0; i < static_cast<int>(BadInputs().size()); ++i) {
    const BadInput& input = BadInputs()[static_cast<std::size_t>(i)];
    AddCommandRows(
        [&](Command c) {
          if (c == Command::Refresh && input.goneForRefresh) return false;
          return !input.frameOnly || c != Command::LoadDem;
        },
        input.name, i);
  }
}

void WindowBadInputTest::BadInputChangesNothing() {
  QFETCH(Command, command);
  QFETCH(int, row);
  const BadInput& input = BadInputs()[static_cast<std::size_t>(row)];
  LoadedWindow loaded;
  QVERIFY2(loaded.w.Messages.isEmpty(), qPrintable(Listing(loaded.w.Messages)));
  const WindowState before = TakeState(loaded.w);
  const QString path = loaded.Target(command, QStringLiteral("z_bad.asc"));
  input.make(path);
  {
    std::optional<AsOtherUser> other;
    if (input.unreadable) other.emplace(loaded.folder.Folder());
    if (other && other->Failed()) QSKIP("running as root, and cannot act as another user");
    AllocationProbe probe;
    loaded.Run(command, path, input.frameOnly);
    // Far below what any of these headers would take, far above a reader's buffer.
    QVERIFY2(probe.Largest() < (64u << 20), qPrintable(QString::number(probe.Largest())));
  }
  CheckOneMessage(
      loaded.w.Messages, path,
      command == Command::Refresh && !input.refreshSays.isEmpty() ? input.refreshSays : input.says);
  CheckUnchanged(loaded, before);
}

void WindowBadInputTest::AwkwardPathOpens_data() {
  QTest::addColumn<Command>("command");
  QTest::addColumn<int>("row");
  AddCommandRows([](Command) { return true; }, "spaces and letters beyond ASCII", 0);
}

void WindowBadInputTest::AwkwardPathOpens() {
  QFETCH(Command, command);
  GridFolder folder;
  TestWindow w;
  w.Open({folder.Write("plain.asc", GridText(2, 1, {1.0, 0.0}))});
  const QString path = AwkwardPath(folder);
  Put(path, GridText(2, 1, {2.0, 0.0}).toUtf8());
  switch (command) {
    case Command::Open:
      w.Open({path});
      QCOMPARE(w.ListItems(), QStringList{path});
      break;
    case Command::LoadDem:
      w.LoadTerrain(path);
      QCOMPARE(w.Win->PanelText(1), QStringLiteral("Z Range:  0.00    2.00"));
      break;
    case Command::Refresh:
      w.Open({path});
      Put(path, GridText(2, 1, {3.0, 0.0}).toUtf8());
      w.Win->RefreshBtn->click();
      QCOMPARE(w.Win->PanelText(0), QStringLiteral("H Range:  0.00    3.00"));
      break;
  }
  QVERIFY2(w.Messages.isEmpty(), qPrintable(Listing(w.Messages)));
  const QString display = DisplayFault(w);
  QVERIFY2(display.isEmpty(), qPrintable(display));
}

// A terrain of one row of two cells over the north-west of frames of three
// columns and two rows: the cells it does not cover are drawn as without a
// terrain, and their readout has no Z.
void WindowBadInputTest::SmallerTerrainLeavesUncoveredCellsBare() {
  GridFolder folder;
  TestWindow w;
  w.Open({folder.Write("h.asc", GridText(3, 2, {0.0, 0.0, 0.0, 1.0, 0.0, 0.0}))});
  const std::vector<uint32_t> bare = TakeSnapshot(w).Words;
  w.LoadTerrain(folder.Write("dem.asc", GridText(2, 1, {10.0, 90.0}, 0.0, 1.0)));
  QVERIFY2(w.Messages.isEmpty(), qPrintable(Listing(w.Messages)));
  const std::vector<uint32_t> over = TakeSnapshot(w).Words;
  QCOMPARE(over.size(), bare.size());
  QVERIFY(over[1] != bare[1]);  // the high ground shows beneath a dry covered cell
  for (std::size_t cell : {2u, 3u, 4u, 5u}) QCOMPARE(over[cell], bare[cell]);
  const QString display = DisplayFault(w);
  QVERIFY2(display.isEmpty(), qPrintable(display));
  const struct {
    int x, y;
    const char* value;
  } readouts[] = {{1, 0, "H:   0.000  Z:  90.000"}, {2, 0, "H:   0.000"}, {0, 1, "H:   1.000"}};
  for (const auto& r : readouts) {
    w.MoveMouse(r.x, r.y);
    QCOMPARE(w.Win->PanelText(4), QString::fromLatin1(r.value));
  }
}

// Depth files whose NODATA is positive open without a message: their NODATA
// cells show the terrain as dry cells do, and the readout says they hold no data.
void WindowBadInputTest::PositiveNoDataDepthsShowTheTerrain() {
  GridFolder folder;
  const QString dem = folder.Write("dem.asc", GridText(2, 2, {10.0, 20.0, 30.0, 40.0}));
  TestWindow dry;
  dry.LoadTerrain(dem);
  dry.Open({folder.Write("dry.asc", GridText(2, 2, {-9999.0, 1.0, 0.5, -9999.0}))});
  for (const QString& noData : {QStringLiteral("1.0e31"), QStringLiteral("9999")}) {
    TestWindow w;
    w.LoadTerrain(dem);
    w.Open({folder.Write(QStringLiteral("h-%1.asc").arg(noData),
                         QStringLiteral("ncols 2\nnrows 2\nxllcorner 0\nyllcorner 0\ncellsize 1\n"
                                        "NODATA_value %1\n%1 1\n0.5 %1\n")
                             .arg(noData))});
    QVERIFY2(w.Messages.isEmpty(), qPrintable(Listing(w.Messages)));
    QCOMPARE(w.Win->PanelText(0), dry.Win->PanelText(0));
    QCOMPARE(TakeSnapshot(w).Words, TakeSnapshot(dry).Words);
    const QString display = DisplayFault(w);
    QVERIFY2(display.isEmpty(), qPrintable(display));
    w.MoveMouse(1, 1);
    QCOMPARE(w.Win->PanelText(4), QStringLiteral("H: no data  Z:  40.000"));
  }
}

// Frames beyond memory wait in the cache folder, but the one on display must
// fit: the estimate from the headers refuses files that cannot, before a grid
// is allocated.
void WindowBadInputTest::SequenceBeyondMemoryIsRefusedBeforeReading() {
  // Of 460000 x 46000 cells: 79 GB each as a frame, and 236 GB of flood maps.
  constexpr int kFiles = 100;
  LoadedWindow loaded;
  const WindowState before = TakeState(loaded.w);
  QStringList huge;
  for (int i = 0; i < kFiles; ++i) {
    huge << loaded.folder.Write(QStringLiteral("huge%1.asc").arg(i),
                                Header(QStringLiteral("460000"), QStringLiteral("46000")));
  }
  {
    AllocationProbe probe;
    loaded.w.Open(huge);
    QVERIFY2(probe.Largest() < (64u << 20), qPrintable(QString::number(probe.Largest())));
  }
  const QStringList& messages = loaded.w.Messages;
  QVERIFY2(messages.size() == 1, qPrintable(Listing(messages)));
  // The first file that alone cannot fit is named.
  QVERIFY2(QRegularExpression(QStringLiteral("^huge0\\.asc: 460000 \u00d7 46000 cells need "
                                             "315\\.3 GB; [0-9.]+ [KMGT]?B available\\.$"))
               .match(messages[0])
               .hasMatch(),
           qPrintable(Listing(messages)));
  CheckUnchanged(loaded, before);
}

void WindowBadInputTest::FailedAllocationChangesNothing_data() {
  QTest::addColumn<Command>("command");
  QTest::addColumn<int>("row");
  AddCommandRows([](Command) { return true; }, "allocation fails", 0);
}

// Memory runs out although the estimate said it would fit: no request of
// a frame's size (2 MB) can be met, but smaller ones, a reader's buffer among
// them, can.
void WindowBadInputTest::FailedAllocationChangesNothing() {
  QFETCH(Command, command);
  constexpr int kCols = 1024;
  constexpr int kRows = 512;
  LoadedWindow loaded(kCols, kRows);
  QVERIFY2(loaded.w.Messages.isEmpty(), qPrintable(Listing(loaded.w.Messages)));
  const WindowState before = TakeState(loaded.w);
  const QString path =
      command == Command::Refresh ? loaded.frames[0] : loaded.Frame("z_big.asc", 9.0);
  {
    AllocationProbe probe(std::size_t{kCols} * kRows * sizeof(float) * 3 / 4);
    loaded.Run(command, path);
  }
  CheckOneMessage(loaded.w.Messages, path, QStringLiteral("not enough memory"));
  CheckUnchanged(loaded, before);
}

QTEST_MAIN(WindowBadInputTest)
#include "window_bad_input_test.moc"
