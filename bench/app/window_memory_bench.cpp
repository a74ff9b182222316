// The window's memory with workload S open (24 frames of 2000 x 2000 over a
// 2000 x 2000 terrain), run in a process of its own so that the peak is this
// benchmark's alone. The terrain and frames are opened as from the command
// line, then the frames twice more: while each later Open runs, the old
// sequence is still held. Counters, in MB (10^6 bytes):
//   base      resident before anything is opened (the program and Qt)
//   data      what the viewer holds: 8 bytes x cells x frames + 4 bytes x terrain cells
//             + 12 bytes x cells for the flood maps
//   rss       resident after the first Open
//   peak      the process's peak (getrusage ru_maxrss), during a later Open
//   again     resident after the third Open: replaced frames left memory
//   sequence  8 bytes x cells x frames + the maps: one sequence, old or new
#include <sys/resource.h>

#include <fstream>

#include "bench_window.h"

namespace {

constexpr QSize kView{1200, 800};

double ResidentMb() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) * 1024.0 / 1e6;
  return 0.0;
}

double PeakMb() {
  rusage use{};
  getrusage(RUSAGE_SELF, &use);
  return static_cast<double>(use.ru_maxrss) * 1024.0 / 1e6;  // ru_maxrss is in KiB
}

void OpenSThrice(benchmark::State& state) {
  const auto s = qm::bench::FindWorkload("S");
  if (!s) return state.SkipWithError(qm::bench::MissingWorkload("S").c_str());
  const QStringList frames = qm::bench::Paths(s->frames, s->frames.size());
  for (auto _ : state) {
    auto window = qm::bench::OpenWindow(std::nullopt, {}, kView);
    state.counters["base"] = ResidentMb();
    window->OpenAtStart(QString::fromStdString(s->dem), frames);
    QApplication::processEvents();
    state.counters["rss"] = ResidentMb();
    for (int i = 0; i < 2; ++i) {
      window->OpenAtStart(std::nullopt, frames);
      QApplication::processEvents();
    }
    state.counters["peak"] = PeakMb();
    state.counters["again"] = ResidentMb();
  }
  state.counters["data"] = (s->SequenceBytes() + s->DemBytes() + s->MapBytes()) / 1e6;
  state.counters["sequence"] = (s->SequenceBytes() + s->MapBytes()) / 1e6;
}

}  // namespace

BENCHMARK(OpenSThrice)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

int main(int argc, char** argv) {
  return qm::bench::RunWindowBenchmarks(argc, argv);
}
