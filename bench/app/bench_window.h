// The window as the window benchmarks drive it: offscreen, shown, with files
// opened as from the command line and its image area resized to a given
// view. Header-only, as every benchmark is a program of one file.
#pragma once

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QApplication>
#include <QPaintEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../workloads.h"
#include "app/main_win_test_access.h"

namespace qm::bench {

// A message box would wait for a click that never comes: a message ends the run.
class FatalMessages : public MessageSink {
 public:
  void ShowError(const QString& message) override {
    std::fprintf(stderr, "quillmere: %s\n", message.toLocal8Bit().constData());
    std::exit(1);
  }
};

// CPU time (user + system) of the whole process so far.
inline double CpuSeconds() {
  rusage use{};
  getrusage(RUSAGE_SELF, &use);
  auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
  };
  return seconds(use.ru_utime) + seconds(use.ru_stime);
}

inline QStringList Paths(const std::vector<std::string>& paths, std::size_t count) {
  QStringList out;
  for (std::size_t i = 0; i < count && i < paths.size(); ++i)
    out << QString::fromStdString(paths[i]);
  return out;
}

// Makes the scroll area's visible part `view` pixels (or as much of it as the
// image fills) and shows the middle of the image.
inline void ResizeView(TMainWinTestAccess& window, QSize view) {
  for (int pass = 0; pass < 2; ++pass) {  // scroll bars come and go with the size
    QApplication::processEvents();
    window.resize(window.size() + view - window.ScrollBox->viewport()->size());
  }
  QApplication::processEvents();
  for (QScrollBar* bar :
       {window.ScrollBox->horizontalScrollBar(), window.ScrollBox->verticalScrollBar()})
    bar->setValue(bar->maximum() / 2);
  QApplication::processEvents();
}

// `cacheMemory`: the memory for frames held at once (--cache-memory).
inline std::unique_ptr<TMainWinTestAccess> OpenWindow(
    const std::optional<std::string>& dem, const QStringList& frames, QSize view,
    std::unique_ptr<PlaybackClock> clock = nullptr,
    std::optional<uint64_t> cacheMemory = std::nullopt) {
  WindowServices services;
  services.Errors = std::make_unique<FatalMessages>();
  services.Clock = std::move(clock);
  auto window = std::make_unique<TMainWinTestAccess>(std::move(services));
  window->SetCacheMemory(cacheMemory);
  window->show();
  std::optional<QString> terrain;
  if (dem) terrain = QString::fromStdString(*dem);
  window->OpenAtStart(terrain, frames);
  ResizeView(*window, view);
  return window;
}

// Steps the zoom with the tool bar's buttons until it is `sixteenths`.
inline void SetZoom(TMainWinTestAccess& window, int32_t sixteenths) {
  while (window.ZoomSixteenths() < sixteenths) window.ZoomInButtonClick();
  while (window.ZoomSixteenths() > sixteenths) window.ZoomOutButtonClick();
}

// Sees every paint of one widget: when it began and how much it covered.
class PaintWatch : public QObject {
 public:
  explicit PaintWatch(QWidget* widget) : QObject(widget) { widget->installEventFilter(this); }

  std::vector<std::chrono::steady_clock::time_point> starts;
  int64_t lastArea = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      starts.push_back(std::chrono::steady_clock::now());
      const QRect r = static_cast<QPaintEvent*>(event)->rect();
      lastArea = int64_t{r.width()} * r.height();
    }
    return false;
  }
};

// Windows kept open from one benchmark to the next; they close before the
// application ends.
inline std::map<std::string, std::unique_ptr<TMainWinTestAccess>>& KeptWindows() {
  static std::map<std::string, std::unique_ptr<TMainWinTestAccess>> windows;
  return windows;
}

// Runs the registered benchmarks inside an offscreen application.
inline int RunWindowBenchmarks(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::benchmark::Initialize(&argc, argv);
  if (::benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  ::benchmark::RunSpecifiedBenchmarks();
  ::benchmark::Shutdown();
  KeptWindows().clear();
  return 0;
}

}  // namespace qm::bench
