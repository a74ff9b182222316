// quillmere-export: the viewer's loading and colouring without a window.
#include <QCoreApplication>
#include <iostream>
#include <string>
#include <vector>

#include "export/export_command.h"
#include "export/export_options.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  // A core application (no window system) sets up the locale as the viewer's does.
  QCoreApplication app(argc, argv);
  const qm::ParsedCommandLine parsed = qm::ParseExportCommandLine(args);
  switch (parsed.kind) {
    case qm::ParsedCommandLine::Kind::Help:
      std::cout << qm::ExportUsage();
      return 0;
    case qm::ParsedCommandLine::Kind::UsageError:
      std::cerr << "quillmere-export: " << parsed.problem << "\n\n" << qm::ExportUsage();
      return 2;
    case qm::ParsedCommandLine::Kind::Run:
      break;
  }
  return qm::RunExport(parsed.options, std::cout, std::cerr);
}
