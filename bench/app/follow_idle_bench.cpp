// CPU while following a folder in which nothing changes: the window follows
// 1000 small frames for 10 s of its event loop, against the same window not
// following over the same time. Counters:
//   cpu_ms_per_s   process CPU time (user + system) per second of wall time
//   looks          how often the window looked at the folder (the slow poll)
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <fstream>

#include "bench_window.h"

namespace {

constexpr int kFrames = 1000;
constexpr int kSeconds = 10;

// 1000 frames of 20 x 20 cells, written once.
const QStringList& Frames() {
  static QTemporaryDir dir;
  static QStringList paths;
  if (!paths.isEmpty()) return paths;
  for (int i = 0; i < kFrames; ++i) {
    const QString path = dir.filePath(QStringLiteral("h-%1.asc").arg(i, 4, 10, QChar('0')));
    std::ofstream out(path.toStdString());
    out << "ncols 20\nnrows 20\nxllcorner 0\nyllcorner 0\ncellsize 1\nNODATA_value -9999\n";
    for (int c = 0; c < 400; ++c) out << 0.001 * (i + c) << (c % 20 == 19 ? "\n" : " ");
    paths << path;
  }
  return paths;
}

void Idle(benchmark::State& state, bool following) {
  auto window = qm::bench::OpenWindow(std::nullopt, Frames(), QSize(400, 300));
  if (window->Sequence().FrameCount() != kFrames) return state.SkipWithError("frames not open");
  int looks = 0;
  QObject::connect(&window->FollowWatch(), &qm::FolderWatch::LookWanted, [&looks] { ++looks; });
  if (following) window->StartFollowing();
  QApplication::processEvents();
  looks = 0;
  double cpu = 0.0;
  double wall = 0.0;
  for (auto _ : state) {
    const double before = qm::bench::CpuSeconds();
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QTimer::singleShot(kSeconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    wall += static_cast<double>(clock.elapsed()) / 1000.0;
    cpu += qm::bench::CpuSeconds() - before;
  }
  state.counters["cpu_ms_per_s"] = 1000.0 * cpu / wall;
  state.counters["looks"] = looks;
}

void Following(benchmark::State& state) {
  Idle(state, true);
}

void NotFollowing(benchmark::State& state) {
  Idle(state, false);
}

}  // namespace

BENCHMARK(Following)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(NotFollowing)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

int main(int argc, char** argv) {
  return qm::bench::RunWindowBenchmarks(argc, argv);
}
