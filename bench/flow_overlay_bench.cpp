// What arrows and moving traces add to a frame of 1200 x 800 view pixels:
// the frame alone (the view's picture drawn onto the screen's image) against
// the same with the arrows laid out and drawn and the traces advanced and
// drawn, over a 2000 x 2000 field that is wet almost everywhere, at 100 %
// and at 400 %. The difference of the medians is the overlay's cost; the
// target is at most 3 ms.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <vector>

#include "core/view/arrow_layout.h"
#include "core/view/flow_traces.h"
#include "qtsupport/flow_painter.h"

namespace {

constexpr int32_t kSide = 2000;
constexpr int kWidth = 1200;
constexpr int kHeight = 800;

struct Field {
  std::vector<float> depth, vx, vy;
  Field() : depth(Cells()), vx(Cells()), vy(Cells()) {
    for (int32_t r = 0; r < kSide; ++r)
      for (int32_t c = 0; c < kSide; ++c) {
        const auto i = static_cast<std::size_t>(r * kSide + c);
        const double a = c / 150.0, b = r / 170.0;
        depth[i] = (c + r) % 97 == 0 ? 0.0f : 0.5f;
        vx[i] = static_cast<float>(std::cos(a) + 0.3 * std::sin(b));
        vy[i] = static_cast<float>(std::sin(a + b));
      }
  }
  static std::size_t Cells() { return static_cast<std::size_t>(kSide) * kSide; }
  qm::FlowCells Flow() const { return {kSide, kSide, depth, vx, vy}; }
};

const Field& TheField() {
  static const Field field;
  return field;
}

QImage Picture() {
  QImage picture(kWidth, kHeight, QImage::Format_RGB32);
  picture.fill(0x3366aa);
  return picture;
}

void Frame(benchmark::State& state, bool overlay) {
  const qm::FlowCells flow = TheField().Flow();
  const QImage picture = Picture();
  QImage screen(kWidth, kHeight, QImage::Format_RGB32);
  const qm::ViewWindow view{static_cast<int32_t>(state.range(0)), 100, 100, kWidth, kHeight};
  const qm::ArrowStyle arrows;
  const qm::TraceStyle traceStyle;
  qm::FlowTraces traces;
  for (auto _ : state) {
    QPainter painter(&screen);
    painter.drawImage(0, 0, picture);
    painter.end();
    if (overlay) {
      qm::DrawArrows(qm::PixelsOf(screen), qm::LayOutArrows(flow, view, arrows));
      traces.Advance(flow, view, traceStyle, 0.02);
      qm::DrawTraces(qm::PixelsOf(screen), traces.Traces(), view);
    }
    benchmark::DoNotOptimize(screen.constBits());
  }
}

void FrameAlone(benchmark::State& state) {
  Frame(state, false);
}
void FrameWithArrowsAndTraces(benchmark::State& state) {
  Frame(state, true);
}

BENCHMARK(FrameAlone)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond);
BENCHMARK(FrameWithArrowsAndTraces)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
