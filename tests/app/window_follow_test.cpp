// Follow: the window watching a folder while a model writes into it.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QTest>
#include <QToolButton>
#include <atomic>
#include <bit>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "app/command_line.h"
#include "app/frame_bar.h"
#include "app/legend_dock.h"
#include "core/asc/grid_reader.h"
#include "window_test_support.h"

using namespace qm;
using namespace qm::test;
using namespace std::chrono_literals;

namespace {

constexpr int64_t kSettleNs = 150'000'000;
constexpr int kCols = 8;
constexpr int kRows = 6;

// Frame `step` of the run: water rising with the step, one dry cell.
QString StepText(int step) {
  std::vector<double> depth;
  for (int i = 0; i < kCols * kRows; ++i) depth.push_back(i == 0 ? 0.0 : 0.01 * step + 0.1 * i);
  return GridText(kCols, kRows, depth);
}

std::vector<uint32_t> Bits(const Grid& g) {
  std::vector<uint32_t> out(g.CellCount());
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = std::bit_cast<uint32_t>(g.Data()[i]);
  return out;
}

std::string Local(const QString& path) {
  return QFile::encodeName(path).toStdString();
}

FollowTiming Quick(int64_t timeoutNs = 60'000'000'000) {
  FollowTiming timing;
  timing.settleNs = kSettleNs;
  timing.timeoutNs = timeoutNs;
  return timing;
}

// Writes frames the way a model does: each file in chunks with pauses
// shorter than the settle time; every third stalls half-written for longer
// than it; every fourth is truncated part way and written again.
class ModelWriter {
 public:
  ModelWriter(const GridFolder& folder, std::vector<int> steps) : folder_(folder), steps_(steps) {
    thread_ = std::thread([this] { Run(); });
  }
  ~ModelWriter() { thread_.join(); }
  bool Done() const { return done_; }

 private:
  void WriteChunks(std::ofstream& out, const std::string& text, std::size_t from, std::size_t to) {
    const std::size_t chunk = std::max<std::size_t>(1, (to - from) / 4);
    for (std::size_t at = from; at < to; at += chunk) {
      out << text.substr(at, std::min(chunk, to - at));
      out.flush();
      std::this_thread::sleep_for(20ms);
    }
  }
  void Run() {
    for (std::size_t k = 0; k < steps_.size(); ++k) {
      const std::string path =
          Local(folder_.Path(QStringLiteral("h-%1.asc").arg(steps_[k], 4, 10, QChar('0'))));
      const std::string text = StepText(steps_[k]).toStdString();
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      const std::size_t half = text.size() / 2;
      WriteChunks(out, text, 0, half);
      if (k % 3 == 1) std::this_thread::sleep_for(std::chrono::nanoseconds(3 * kSettleNs));
      if (k % 4 == 2) {  // the model starts the step again
        out.close();
        out.open(path, std::ios::binary | std::ios::trunc);
        WriteChunks(out, text, 0, half);
      }
      WriteChunks(out, text, half, text.size());
      out.close();
      std::this_thread::sleep_for(30ms);
    }
    done_ = true;
  }

  const GridFolder& folder_;
  std::vector<int> steps_;
  std::atomic<bool> done_{false};
  std::thread thread_;
};

// The grids each file will finally hold.
std::map<std::string, std::vector<uint32_t>> FinalGrids(const GridFolder& folder,
                                                        const std::vector<int>& steps) {
  std::map<std::string, std::vector<uint32_t>> grids;
  for (int step : steps) {
    const QString path = folder.Path(QStringLiteral("h-%1.asc").arg(step, 4, 10, QChar('0')));
    grids[Local(path)] = Bits(ReadGridBuffer("final", StepText(step).toStdString()).grid);
  }
  return grids;
}

QString WriteStep(const GridFolder& folder, int step) {
  return folder.Write(QStringLiteral("h-%1.asc").arg(step, 4, 10, QChar('0')), StepText(step));
}

QString FollowText(const TestWindow& w) {
  return w.Win->FollowStatus->isVisible() ? w.Win->FollowStatus->text() : QString();
}

// At every look of the window: each frame it holds is its file's final grid,
// never a half-written one, and the view shows the sequence's current frame.
void CheckEveryLook(TestWindow& w, const std::map<std::string, std::vector<uint32_t>>& finals,
                    int& looks, QStringList& wrong) {
  QObject::connect(&w.Win->FollowWatch(), &FolderWatch::LookWanted, w.Win.get(), [&] {
    ++looks;
    const Workspace& seq = w.Win->Sequence();
    const std::vector<qm::testing::HeldFrame> frames = qm::testing::Frames(seq);
    for (std::size_t i = 0; i < frames.size(); ++i) {
      const std::string& path = seq.FileNames()[i];
      if (Bits(frames[i].grid) != finals.at(path)) wrong << QString::fromStdString(path);
    }
    if (w.Win->MainImage->Image() != w.Win->Cursor().Picture()) wrong << QStringLiteral("the view");
  });
}

}  // namespace

class WindowFollowTest : public QObject {
  Q_OBJECT

 private slots:
  void FollowsAModelWriting();
  void StaysWhereTheUserIs();
  void ChangedAndVanishedFiles();
  void BrokenFileIsReportedInTheStatusBarOnce();
  void FollowOffStopsWatching();
  void StartsWithoutTheFileBeingWritten();
  void StartsWithItsOnlyFileBeingWritten();
  void CommandLine_data();
  void CommandLine();
  void RefreshAddsNewFilesAtTheirPlaces();
};

// Refresh, without Follow: the files of the frames' name pattern that came
// since join at their places in number order, the others are read again, and
// a frame whose file is gone keeps its last good picture, as Follow keeps it.
void WindowFollowTest::RefreshAddsNewFilesAtTheirPlaces() {
  GridFolder folder;
  TestWindow w;
  const auto write = [&folder](const char* name, double h) {
    return folder.Write(QString::fromLatin1(name), GridText(2, 1, {h, 0.0}));
  };
  const QString h2 = write("h-2.asc", 2), h10 = write("h-10.asc", 10);
  w.Open({h2, h10});
  w.Win->FwdBtn->click();  // on h-10
  const QString h1 = write("h-1.asc", 1), h5 = write("h-5.asc", 5), h11 = write("h-11.asc", 11);
  write("h-max.asc", 50);                                // another name pattern
  folder.Write("h-12.asc", GridText(3, 1, {60, 0, 0}));  // another size: refused
  w.Win->RefreshBtn->click();
  QVERIFY2(w.Messages.isEmpty(), qPrintable(w.Messages.join(u'\n')));
  QCOMPARE(w.ListItems(), (QStringList{h1, h2, h5, h10, h11}));
  QCOMPARE(w.Win->NoticeStatus->text().left(12), QStringLiteral("3 new frames"));
  const Workspace& seq = w.Win->Sequence();
  QCOMPARE(w.Win->Cursor().Frame(), 3);  // still h-10
  QCOMPARE(seq.HMax(), 11.0f);

  write("h-2.asc", 20);
  QFile::remove(h5);
  w.Win->RefreshBtn->click();
  QVERIFY2(w.Messages.isEmpty(), qPrintable(w.Messages.join(u'\n')));
  QCOMPARE(w.ListItems(), (QStringList{h1, h2, h5, h10, h11}));
  QVERIFY2(w.Win->NoticeStatus->text().startsWith(
               QStringLiteral("no new frames; 1 file gone: its last good frame stays")),
           qPrintable(w.Win->NoticeStatus->text()));
  QCOMPARE(seq.HMax(), 20.0f);  // h-2 read again
  QCOMPARE(seq.PictureOf(2).h->At(0, 0), 5.0f);
  w.Win->FileListBox->setCurrentIndex(2);
  emit w.Win->FileListBox->activated(2);
  const QString label = w.Win->findChild<QLabel*>(QStringLiteral("FrameLabel"))->text();
  QVERIFY2(label.endsWith(QStringLiteral("h-5.asc (file gone: its last good frame)")),
           qPrintable(label));
}

// Every frame the window ever holds is its file's final content, never a
// half-written one; the view always shows the sequence's current frame.
void WindowFollowTest::FollowsAModelWriting() {
  GridFolder folder;
  TestWindow w;
  w.Win->SetFollowTiming(Quick());
  const std::vector<int> opened = {9994, 9995};
  const std::vector<int> written = {9996, 9997, 9998, 9999, 10000, 10001, 10002, 10003};
  std::vector<int> all = opened;
  all.insert(all.end(), written.begin(), written.end());
  const auto finals = FinalGrids(folder, all);
  w.Open({WriteStep(folder, 9994), WriteStep(folder, 9995)});
  w.Win->FwdBtn->click();  // on the last frame: the view follows the run
  w.Win->Follow1->trigger();
  QVERIFY(w.Win->Following());

  int looks = 0;
  QStringList wrong;
  CheckEveryLook(w, finals, looks, wrong);
  {
    ModelWriter writer(folder, written);
    QTRY_VERIFY_WITH_TIMEOUT(writer.Done() && w.Win->Sequence().FrameCount() == 10, 30000);
  }
  QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u'\n')));
  QVERIFY2(w.Messages.isEmpty(), qPrintable(w.Messages.join(u'\n')));
  QVERIFY(looks > 10);

  QStringList expected;
  for (int step : all)
    expected << folder.Path(QStringLiteral("h-%1.asc").arg(step, 4, 10, QChar('0')));
  QCOMPARE(w.ListItems(), expected);  // numeric order: h-10000 after h-9999
  QCOMPARE(w.Win->Cursor().Frame(), 9);
  QCOMPARE(w.Win->FileListBox->currentIndex(), 9);
  float lo = 1e20f, hi = -1e20f;
  for (const auto& [path, bits] : finals) {
    for (uint32_t b : bits) {
      lo = std::min(lo, std::bit_cast<float>(b));
      hi = std::max(hi, std::bit_cast<float>(b));
    }
  }
  QCOMPARE(w.Win->Sequence().HMin(), lo);
  QCOMPARE(w.Win->Sequence().HMax(), hi);
  QCOMPARE(w.Win->PanelText(0), QString::fromStdString(w.Win->Sequence().HRangeText()));
  QTRY_COMPARE(FollowText(w), QStringLiteral("following h-*.asc"));
}

void WindowFollowTest::StaysWhereTheUserIs() {
  GridFolder folder;
  TestWindow w;
  w.Win->SetFollowTiming(Quick());
  w.Open({WriteStep(folder, 1), WriteStep(folder, 2), WriteStep(folder, 3)});
  w.Win->FwdBtn->click();
  w.Win->StartFollowing();
  const QImage before = w.Grab();
  folder.Write("h-0004.asc", StepText(2));  // no deeper than the others: the colours stay
  QTRY_COMPARE(w.Win->Sequence().FrameCount(), 4);
  QCOMPARE(w.Win->Cursor().Frame(), 1);
  QCOMPARE(w.Win->FileListBox->currentIndex(), 1);
  QCOMPARE(w.Win->FileListBox->count(), 4 + 3);  // and the three flood maps
  QCOMPARE(w.Grab(), before);                    // same frame, and no wider range
  w.Win->FwdBtn->click();
  w.Win->FwdBtn->click();  // now on the last: the next one is shown when it comes
  WriteStep(folder, 5);
  QTRY_COMPARE(w.Win->Cursor().Frame(), 4);
  QVERIFY(w.Messages.isEmpty());
}

void WindowFollowTest::ChangedAndVanishedFiles() {
  GridFolder folder;
  TestWindow w;
  w.Win->SetFollowTiming(Quick());
  const QString first = WriteStep(folder, 1);
  w.Open({first, WriteStep(folder, 2)});
  w.Win->StartFollowing();
  // Rewritten with deeper water (and a later time, whatever the clock's resolution).
  folder.Write("h-0002.asc", StepText(900));
  std::filesystem::last_write_time(Local(folder.Path("h-0002.asc")),
                                   std::filesystem::file_time_type::clock::now() + 2s);
  QTRY_VERIFY(w.Win->Sequence().HMax() > 9.0f);
  QCOMPARE(w.Win->PanelText(0), QString::fromStdString(w.Win->Sequence().HRangeText()));
  QCOMPARE(w.Win->Legend->View()->Ranges().HMax, w.Win->Sequence().HMax());  // the legend widens
  const std::vector<uint32_t> kept = Bits(*w.Win->Sequence().PictureOf(0).h);
  QVERIFY(QFile::remove(first));
  const QLabel* label = w.Win->FrameSliderBar->Label();
  QTRY_COMPARE(label->text(),
               QStringLiteral("Frame 1 of 2 \u00b7 h-0001.asc (file gone: its last good frame)"));
  QCOMPARE(Bits(*w.Win->Sequence().PictureOf(0).h), kept);
  w.Win->FwdBtn->click();  // another frame: no note
  QCOMPARE(label->text(), QStringLiteral("Frame 2 of 2 \u00b7 h-0002.asc"));
  QVERIFY(w.Messages.isEmpty());
}

void WindowFollowTest::BrokenFileIsReportedInTheStatusBarOnce() {
  GridFolder folder;
  TestWindow w;
  w.Win->SetFollowTiming(Quick(1'000'000'000));
  w.Open({WriteStep(folder, 1)});
  w.Win->StartFollowing();
  const QString header = GridText(kCols, kRows, {}).section(u'\n', 0, 5) + u'\n';
  folder.Write("h-0002.asc", header + QStringLiteral("1 2\n"));  // the model died here
  QTRY_COMPARE(FollowText(w), QStringLiteral("waiting for h-0002.asc (being written)"));
  QTRY_COMPARE_WITH_TIMEOUT(
      FollowText(w),
      QStringLiteral("h-0002.asc is not complete after 1 s: ends after 2 of 48 cell values"), 5000);
  QTest::qWait(1500);
  QCOMPARE(w.Win->Sequence().FrameCount(), 1);
  QVERIFY(w.Messages.isEmpty());
}

void WindowFollowTest::FollowOffStopsWatching() {
  GridFolder folder;
  TestWindow w;
  w.Win->SetFollowTiming(Quick());
  w.Win->Follow1->trigger();  // before any Open: it begins with the next
  QVERIFY(!w.Win->Following());
  w.Open({WriteStep(folder, 1)});
  QVERIFY(w.Win->Following());
  QVERIFY(w.Win->FollowBtn->isChecked());
  w.Win->Follow1->trigger();
  QVERIFY(!w.Win->Following());
  QVERIFY(!w.Win->FollowStatus->isVisible());
  WriteStep(folder, 2);
  QTest::qWait(500);
  QCOMPARE(w.Win->Sequence().FrameCount(), 1);
}

// quillmere --follow h-*.asc while the model writes its newest file.
void WindowFollowTest::StartsWithoutTheFileBeingWritten() {
  GridFolder folder;
  TestWindow w;
  w.Win->SetFollowTiming(Quick());
  const QString full = StepText(10000);
  const QString newest = folder.Write("h-10000.asc", full.left(full.size() / 2));
  w.Win->OpenFollowingAtStart(std::nullopt,
                              {newest, WriteStep(folder, 9998), WriteStep(folder, 9999)});
  QVERIFY2(w.Messages.isEmpty(), qPrintable(w.Messages.join(u'\n')));
  QVERIFY(w.Win->Following());
  QCOMPARE(w.Win->Sequence().FrameCount(), 2);
  folder.Write("h-10000.asc", full);
  QTRY_COMPARE(w.Win->Sequence().FrameCount(), 3);
  QCOMPARE(w.ListItems().last(), newest);
  QVERIFY(w.Messages.isEmpty());
}

// quillmere --follow h-0001.asc just after the model began writing it: no
// message; the window waits, opens the file once it is complete, and follows
// the files the model writes next.
void WindowFollowTest::StartsWithItsOnlyFileBeingWritten() {
  GridFolder folder;
  TestWindow w;
  w.Win->SetFollowTiming(Quick());
  const std::vector<int> steps = {1, 2, 3};
  const auto finals = FinalGrids(folder, steps);
  const QString full = StepText(1);
  const QString first = folder.Write("h-0001.asc", full.left(full.size() / 3));
  int looks = 0;
  QStringList wrong;
  CheckEveryLook(w, finals, looks, wrong);
  w.Win->OpenFollowingAtStart(std::nullopt, {first});
  QVERIFY2(w.Messages.isEmpty(), qPrintable(w.Messages.join(u'\n')));
  QVERIFY(w.Win->Following());
  QVERIFY(w.Win->FollowBtn->isChecked());
  QVERIFY(!w.Win->Sequence().HasFrames());
  QTRY_COMPARE(FollowText(w), QStringLiteral("waiting for h-0001.asc (being written)"));
  {
    ModelWriter writer(folder, steps);  // starts the file again, then writes the next ones
    QTRY_VERIFY_WITH_TIMEOUT(writer.Done() && w.Win->Sequence().FrameCount() == 3, 30000);
  }
  QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u'\n')));
  QVERIFY2(w.Messages.isEmpty(), qPrintable(w.Messages.join(u'\n')));
  QVERIFY(looks > 3);
  QCOMPARE(w.ListItems(),
           (QStringList{first, folder.Path("h-0002.asc"), folder.Path("h-0003.asc")}));
  QCOMPARE(w.Win->Cursor().Frame(), 2);  // on the last frame: the view follows the run
  QTRY_COMPARE(FollowText(w), QStringLiteral("following h-*.asc"));

  TestWindow mistyped;  // a file that is not there is said at once, as without Follow
  mistyped.Win->OpenFollowingAtStart(std::nullopt, {folder.Path("h-0010.asc")});
  QCOMPARE(mistyped.Messages.size(), 1);
  QVERIFY2(mistyped.Messages.front().contains("h-0010.asc"), qPrintable(mistyped.Messages.front()));
}

void WindowFollowTest::CommandLine_data() {
  QTest::addColumn<QStringList>("arguments");
  QTest::addColumn<bool>("follow");
  QTest::addColumn<qint64>("settleMs");  // -1: not given
  QTest::addColumn<bool>("error");
  QTest::newRow("follow") << QStringList{"--follow", "a"} << true << qint64(-1) << false;
  QTest::newRow("settle") << QStringList{"--follow", "--settle", "0.25", "a"} << true << qint64(250)
                          << false;
  QTest::newRow("settle joined") << QStringList{"--settle=2", "a"} << false << qint64(2000)
                                 << false;
  QTest::newRow("settle missing") << QStringList{"--settle"} << false << qint64(-1) << true;
  QTest::newRow("settle not seconds")
      << QStringList{"--settle", "fast"} << false << qint64(-1) << true;
}

void WindowFollowTest::CommandLine() {
  QFETCH(QStringList, arguments);
  QFETCH(bool, follow);
  QFETCH(qint64, settleMs);
  QFETCH(bool, error);
  const StartupFiles files = ParseCommandLine(arguments);
  QCOMPARE(files.Follow, follow);
  QCOMPARE(files.SettleNs ? *files.SettleNs / 1'000'000 : -1, settleMs);
  QCOMPARE(!files.Error.isEmpty(), error);
}

QTEST_MAIN(WindowFollowTest)
#include "window_follow_test.moc"
