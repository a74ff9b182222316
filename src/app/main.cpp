// quillmere [options] [FRAME-FILE ...] (see UsageText):
// the viewer's window, with the given files opened as if chosen in its dialogs.
#include <QApplication>
#include <cstdio>

#include "app/command_line.h"
#include "app/main_win.h"
#include "app/startup_probe.h"

namespace {

QStringList Arguments(int argc, char** argv) {
  QStringList arguments;
  for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  return arguments;
}

}  // namespace

int main(int argc, char** argv) {
  qm::StartupFiles files = qm::ParseCommandLine(Arguments(argc, argv));
  if (files.Help) {
    std::fputs(qm::UsageText().toLocal8Bit().constData(), stdout);
    return 0;
  }
  if (files.Version) {
    std::fputs(qm::VersionText().toLocal8Bit().constData(), stdout);
    return 0;
  }
  QApplication app(argc, argv);
  QApplication::setApplicationName(QString::fromUtf8(qm::kAppTitle));
  try {
    qm::TMainWin window;
    window.SetCacheMemory(files.CacheMemory);
    window.EndProgramOnClose();
    if (files.Variable) window.SetVariable(*files.Variable);
    window.SetTimeSettings(files.Time);
    window.SetHazardRule(files.DebrisFactor, files.Hazard);
    window.show();
    if (files.Error.isEmpty()) {
      if (files.SettleNs) {
        qm::FollowTiming timing;
        timing.settleNs = *files.SettleNs;
        window.SetFollowTiming(timing);
      }
      if (files.Follow)
        window.OpenFollowingAtStart(files.Terrain, files.Frames);
      else
        window.OpenAtStart(files.Terrain, files.Frames);
      window.AddRunsAtStart(files.MoreRuns);
      if (files.Arrows) window.ShowArrowsAtStart();
    } else {
      window.ShowError(files.Error);
    }
    qm::ArmStartupProbe(window);
    QApplication::exec();
  } catch (const std::exception& error) {
    qm::MessageBoxSink(nullptr).ShowError(qm::WithFullStop(QString::fromUtf8(error.what())));
  }
  return 0;
}
