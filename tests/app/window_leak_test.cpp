// Opening and closing the window again and again holds no more memory than
// doing it once: the resident size stays put in the plain build, and in the
// sanitized build LeakSanitizer finds nothing left behind.
#include <malloc.h>
#include <unistd.h>

#include <QTest>
#include <QToolButton>
#include <fstream>

#include "window_test_support.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#define QM_LEAK_SANITIZER 1
#endif

using namespace qm;
using namespace qm::test;

namespace {

constexpr int kCells = 256;  // frames and terrain of kCells x kCells

int64_t ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  int64_t size = 0;
  int64_t resident = 0;
  statm >> size >> resident;
  return resident * ::sysconf(_SC_PAGESIZE);
}

// Two sequences and a terrain, some megabytes in all once read.
struct CycleFiles {
  CycleFiles() {
    std::vector<double> cells(kCells * kCells);
    for (std::size_t i = 0; i < cells.size(); ++i) cells[i] = static_cast<double>(i % 7) / 4.0;
    for (int i = 1; i <= 3; ++i) {
      first << folder.Write(QStringLiteral("a%1.asc").arg(i), GridText(kCells, kCells, cells));
      second << folder.Write(QStringLiteral("b%1.asc").arg(i), GridText(kCells, kCells, cells));
    }
    terrain = folder.Write("dem.asc", GridText(kCells, kCells, cells));
  }

  GridFolder folder;
  QStringList first;
  QStringList second;
  QString terrain;
};

// Open, a terrain beneath, another sequence in place of the first, a refresh,
// playback, and the window closed, which releases everything.
void Cycle(TestWindow& w, const CycleFiles& files) {
  w.Win->show();
  w.Open(files.first);
  w.LoadTerrain(files.terrain);
  w.Open(files.second);
  w.Win->RefreshBtn->click();
  w.Win->ZoomInButton->click();
  w.Win->PlayBtn->click();
  w.Win->close();
  if (!w.Messages.isEmpty()) qFatal("%s", qPrintable(w.Messages.join(u'\n')));
}

}  // namespace

class WindowLeakTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void ResidentSizeStaysPut();
  void LeakSanitizerFindsNothing();

 private:
  std::optional<CycleFiles> files_;
};

// Each thread that allocates gets a malloc arena of its own, and memory freed
// into many arenas settles only over hundreds of cycles; with one arena what
// is freed is reused at once, so any growth is memory still held.
void WindowLeakTest::initTestCase() {
  mallopt(M_ARENA_MAX, 1);
  files_.emplace();
}

// Each cycle reads about 4 MB of frames and terrain; a leak of one frame's
// grid each time would add 8 MB over the cycles measured.
void WindowLeakTest::ResidentSizeStaysPut() {
#ifdef QM_LEAK_SANITIZER
  QSKIP("freed memory stays in the sanitizer's quarantine; LeakSanitizer checks this build");
#endif
  TestWindow w;
  constexpr int kWarmUp = 5;
  constexpr int kMeasured = 32;
  for (int i = 0; i < kWarmUp; ++i) Cycle(w, *files_);
  const int64_t before = ResidentBytes();
  for (int i = 0; i < kMeasured; ++i) Cycle(w, *files_);
  const int64_t growth = ResidentBytes() - before;
  QVERIFY2(growth < (4 << 20), qPrintable(QStringLiteral("grew by %1 KB").arg(growth / 1024)));
}

void WindowLeakTest::LeakSanitizerFindsNothing() {
#ifndef QM_LEAK_SANITIZER
  QSKIP("only the sanitized build has LeakSanitizer");
#else
  TestWindow w;
  for (int i = 0; i < 3; ++i) Cycle(w, *files_);
  QCOMPARE(__lsan_do_recoverable_leak_check(), 0);
#endif
}

QTEST_MAIN(WindowLeakTest)
#include "window_leak_test.moc"
