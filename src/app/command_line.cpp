#include "app/command_line.h"

namespace qm {

namespace {

const QString kDem = QStringLiteral("--dem");

bool IsHelp(const QString& argument) {
  return argument == QLatin1String("--help") || argument == QLatin1String("-h");
}

}  // namespace

StartupFiles ParseCommandLine(const QStringList& arguments) {
  StartupFiles files;
  bool optionsEnded = false;
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    const QString& argument = arguments[i];
    if (optionsEnded || !argument.startsWith(u'-') || argument == QLatin1String("-")) {
      files.Frames << argument;
    } else if (argument == QLatin1String("--")) {
      optionsEnded = true;
    } else if (IsHelp(argument)) {
      files.Help = true;
    } else if (argument == kDem) {
      if (i + 1 == arguments.size()) {
        files.Error = QStringLiteral("The option --dem needs a terrain file");
        return files;
      }
      files.Terrain = arguments[++i];
    } else if (argument.startsWith(kDem + u'=')) {
      files.Terrain = argument.mid(kDem.size() + 1);
    } else {
      files.Error = QStringLiteral("Unknown option '%1'; see quillmere --help").arg(argument);
      return files;
    }
  }
  return files;
}

QString UsageText() {
  return QStringLiteral(
      "Usage: quillmere [--dem FILE] [FRAME-FILE ...]\n"
      "\n"
      "Shows flood-model output: a sequence of Esri ASCII grids of water depth\n"
      "as the frames of an animation, over a terrain grid.\n"
      "\n"
      "  --dem FILE    load FILE as the terrain (as File > Load DEM would)\n"
      "  FRAME-FILE    open these grids as the frames (as File > Open would);\n"
      "                they are sorted by name\n"
      "  -h, --help    show this text and exit\n"
      "\n"
      "The terrain is loaded first, then the frames. Without arguments the\n"
      "window opens empty.\n");
}

}  // namespace qm
