// quillmere-export: the viewer's loading and colouring without a window.
#include <QCoreApplication>
#include <QGuiApplication>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "core/platform/platform.h"
#include "export/export_command.h"
#include "export/export_options.h"

namespace {

// Qt's note that XDG_RUNTIME_DIR is unset (usual in a batch job) is not the
// user's business; everything else goes to stderr as Qt would print it.
void QuietMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtWarningMsg && message.startsWith(QLatin1String("QStandardPaths:"))) return;
  std::cerr << qFormatLogMessage(type, context, message).toStdString() << '\n';
}

}  // namespace

int main(int argc, char** argv) {
  // Stopped by Ctrl-C or a batch system: no partial file stays, no ffmpeg runs on.
  qm::CleanUpOnStopSignals();
  const std::vector<std::string> args(argv + 1, argv + argc);
  const qm::ParsedCommandLine parsed = qm::ParseExportCommandLine(args);
  switch (parsed.kind) {
    case qm::ParsedCommandLine::Kind::Help:
      std::cout << qm::ExportUsage();
      return 0;
    case qm::ParsedCommandLine::Kind::Version:
      std::cout << qm::ExportVersion();
      return 0;
    case qm::ParsedCommandLine::Kind::UsageError:
      std::cerr << "quillmere-export: " << parsed.problem << "\n\n" << qm::ExportUsage();
      return 2;
    case qm::ParsedCommandLine::Kind::Run:
      break;
  }
  // An application object sets up the locale as the viewer's does. Text burnt
  // into a clip needs fonts, so a GUI one then, on the offscreen platform
  // unless another is asked for: the export never needs a display.
  const qm::ExportOptions& o = parsed.options;
  std::unique_ptr<QCoreApplication> app;
  if (o.label || o.legend) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(QuietMessages);
    app = std::make_unique<QGuiApplication>(argc, argv);
  } else {
    app = std::make_unique<QCoreApplication>(argc, argv);
  }
  return qm::RunExport(parsed.options, std::cout, std::cerr);
}
