#include "app/command_line.h"

#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <optional>

#include "core/follow/seconds_text.h"
#include "core/platform/remote_path.h"
#include "core/text/memory_size.h"
#include "core/time/time_options.h"

namespace qm {

namespace {

const QString kDem = QStringLiteral("--dem");
const QString kCacheMemory = QStringLiteral("--cache-memory");

bool TakeCacheMemory(const QString& text, StartupFiles& files) {
  files.CacheMemory = ParseMemorySize(text.toStdString());
  if (!files.CacheMemory)
    files.Error =
        QStringLiteral("The option --cache-memory needs a size such as 250M or 2G, not '%1'")
            .arg(text);
  return files.Error.isEmpty();
}

const QString kSettle = QStringLiteral("--settle");

// The value of --settle SECONDS or --settle=SECONDS; false when it is missing
// or not a number of seconds.
bool TakeSettle(const QStringList& arguments, qsizetype& i, StartupFiles& files) {
  QString value;
  if (arguments[i].startsWith(kSettle + u'=')) {
    value = arguments[i].mid(kSettle.size() + 1);
  } else if (i + 1 < arguments.size()) {
    value = arguments[++i];
  }
  files.SettleNs = qm::ParseSecondsNs(value.toStdString());
  if (!files.SettleNs)
    files.Error = QStringLiteral("The option --settle needs a number of seconds, such as 0.5");
  return files.SettleNs.has_value();
}

// The value of --NAME VALUE or --NAME=VALUE; none when it is missing.
std::optional<QString> ValueOf(const QString& name, const QStringList& arguments, qsizetype& i) {
  if (arguments[i].startsWith(name + u'=')) return arguments[i].mid(name.size() + 1);
  if (i + 1 < arguments.size()) return arguments[++i];
  return std::nullopt;
}

bool IsOption(const QString& argument, const QString& name) {
  return argument == name || argument.startsWith(name + u'=');
}

const QString kDebrisFactor = QStringLiteral("--debris-factor");
const QString kHazardClasses = QStringLiteral("--hazard-classes");

bool TakeDebrisFactor(const QStringList& arguments, qsizetype& i, StartupFiles& files) {
  bool ok = false;
  const double df = ValueOf(kDebrisFactor, arguments, i).value_or(QString()).toDouble(&ok);
  if (!ok || !std::isfinite(df) || df < 0.0) {
    files.Error =
        QStringLiteral("The option --debris-factor needs a number of 0 or more, such as 1.0");
    return false;
  }
  files.DebrisFactor = df;
  return true;
}

bool TakeHazardClasses(const QStringList& arguments, qsizetype& i, StartupFiles& files) {
  const std::optional<HazardScheme> scheme =
      HazardSchemeNamed(ValueOf(kHazardClasses, arguments, i).value_or(QString()).toStdString());
  if (!scheme) {
    files.Error = QStringLiteral("The option --hazard-classes needs uk or arr");
    return false;
  }
  files.Hazard = *scheme;
  return true;
}

const QString kTimeUnit = QStringLiteral("--time-unit");
const QString kTimeStep = QStringLiteral("--time-step");

bool IsTimeOption(const QString& argument) {
  for (const QString& name : {kTimeUnit, kTimeStep})
    if (argument == name || argument.startsWith(name + u'=')) return true;
  return false;
}

// --time-unit UNIT or --time-step STEP, with its value after it or after "=".
bool TakeTime(const QStringList& arguments, qsizetype& i, StartupFiles& files) {
  const bool unit = arguments[i].startsWith(kTimeUnit);
  const QString& name = unit ? kTimeUnit : kTimeStep;
  QString value;
  if (arguments[i].size() > name.size())
    value = arguments[i].mid(name.size() + 1);
  else if (i + 1 < arguments.size())
    value = arguments[++i];
  const std::string problem = unit ? TakeTimeUnit(value.toStdString(), files.Time)
                                   : TakeTimeStep(value.toStdString(), files.Time);
  if (!problem.empty())
    files.Error = QStringLiteral("The option ") + QString::fromStdString(problem);
  return problem.empty();
}

bool IsHelp(const QString& argument) {
  return argument == QLatin1String("--help") || argument == QLatin1String("-h");
}

bool IsVersion(const QString& argument) {
  return argument == QLatin1String("--version");
}

}  // namespace

QString StartLocation(const QString& argument) {
  if (IsRemotePath(GdalPathOf(QFile::encodeName(argument).toStdString()))) return argument;
  return QFileInfo(argument).absoluteFilePath();
}

StartupFiles ParseCommandLine(const QStringList& arguments) {
  StartupFiles files;
  bool optionsEnded = false;
  // The files before any --run are run 0; each --run starts the next.
  QList<QStringList> runs{QStringList()};
  bool runGiven = false;
  const QString emptyRun = QStringLiteral("The option --run needs the frame files of a run");
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    const QString& argument = arguments[i];
    if (optionsEnded || !argument.startsWith(u'-') || argument == QLatin1String("-")) {
      runs.back() << argument;
    } else if (argument == QLatin1String("--run")) {
      if (runGiven && runs.back().isEmpty()) {
        files.Error = emptyRun;
        return files;
      }
      if (!runs.back().isEmpty()) runs.push_back(QStringList());
      runGiven = true;
    } else if (argument == QLatin1String("--")) {
      optionsEnded = true;
    } else if (IsHelp(argument)) {
      files.Help = true;
    } else if (IsVersion(argument)) {
      files.Version = true;
    } else if (argument == kDem) {
      if (i + 1 == arguments.size()) {
        files.Error = QStringLiteral("The option --dem needs a terrain file");
        return files;
      }
      files.Terrain = arguments[++i];
    } else if (argument.startsWith(kDem + u'=')) {
      files.Terrain = argument.mid(kDem.size() + 1);
    } else if (argument == kCacheMemory) {
      if (i + 1 == arguments.size()) {
        files.Error = QStringLiteral("The option --cache-memory needs a size");
        return files;
      }
      if (!TakeCacheMemory(arguments[++i], files)) return files;
    } else if (argument.startsWith(kCacheMemory + u'=')) {
      if (!TakeCacheMemory(argument.mid(kCacheMemory.size() + 1), files)) return files;
    } else if (argument == QLatin1String("--variable")) {
      if (i + 1 == arguments.size()) {
        files.Error = QStringLiteral("The option --variable needs a variable name");
        return files;
      }
      files.Variable = arguments[++i];
    } else if (argument.startsWith(QLatin1String("--variable="))) {
      files.Variable = argument.mid(11);
    } else if (IsTimeOption(argument)) {
      if (!TakeTime(arguments, i, files)) return files;
    } else if (argument == QLatin1String("--follow")) {
      files.Follow = true;
    } else if (argument == QLatin1String("--arrows")) {
      files.Arrows = true;
    } else if (IsOption(argument, kDebrisFactor)) {
      if (!TakeDebrisFactor(arguments, i, files)) return files;
    } else if (IsOption(argument, kHazardClasses)) {
      if (!TakeHazardClasses(arguments, i, files)) return files;
    } else if (argument == kSettle || argument.startsWith(kSettle + u'=')) {
      if (!TakeSettle(arguments, i, files)) return files;
    } else {
      files.Error = QStringLiteral("Unknown option '%1'; see quillmere --help").arg(argument);
      return files;
    }
  }
  if (runGiven && runs.back().isEmpty()) {
    files.Error = emptyRun;
    return files;
  }
  files.Frames = runs.takeFirst();
  files.MoreRuns = std::move(runs);
  return files;
}

QString UsageText() {
  return QStringLiteral(
      "Usage: quillmere [--dem FILE] [--variable NAME] [--cache-memory SIZE]\n"
      "                 [--time-unit UNIT | --time-step STEP]\n"
      "                 [--follow [--settle SECONDS]] [--arrows]\n"
      "                 [--debris-factor DF] [--hazard-classes uk|arr] [FRAME-FILE ...]\n"
      "                 [--run FRAME-FILE ...]...\n"
      "       quillmere --help | --version\n"
      "\n"
      "Shows flood-model output: a sequence of grids of water depth (Esri ASCII,\n"
      "gzip'd or not, GeoTIFF and any raster GDAL opens, NetCDF time series) as\n"
      "the frames of an animation, over a terrain grid.\n"
      "\n"
      "  --dem FILE    load FILE as the terrain (as File > Load DEM would)\n"
      "  FRAME-FILE    open these grids as the frames (as File > Open would);\n"
      "                they are sorted by name\n"
      "  --run FRAME-FILE ...  the files after it, up to the next --run, are one\n"
      "                run, compared with the others in the window (as File >\n"
      "                Add Run would); the files before any --run are the first\n"
      "  --variable NAME  the variable shown of files that hold several (NetCDF)\n"
      "  --time-unit UNIT  the step number in the frames' names is a model time\n"
      "                in UNIT: s, min, h or d (h_3600.asc with s is \"1 h\")\n"
      "  --time-step STEP  the names' numbers count steps of STEP (300s, 5min,\n"
      "                0.5h); names without a number count the frames from 0.\n"
      "                A time that a file states (NetCDF, band metadata) comes first\n"
      "  --cache-memory SIZE\n"
      "                memory for frames held at once (250M, 2G ...); the rest\n"
      "                wait in the cache folder. Default: half the memory free\n"
      "  --follow      follow the frames' folder while a model writes it (as\n"
      "                View > Follow would): new frames of the same name pattern\n"
      "                join, changed ones are read again\n"
      "  --settle SECONDS  how long a file must hold still before it is read\n"
      "                while following (default 0.5)\n"
      "  --arrows      velocity arrows over the water (as View > Arrows would),\n"
      "                where the run has velocity (.Vx and .Vy, vx_ and vy_ files,\n"
      "                two-band velocity files or NetCDF velocity variables)\n"
      "  --debris-factor DF  the debris factor of the hazard rating the readout\n"
      "                gives, HR = d x (v + 0.5) + DF (1.0; it counts from 0.25 m deep)\n"
      "  --hazard-classes uk|arr  the readout's hazard classes: the UK's Low to\n"
      "                Extreme (the default) or ARR's H1 to H6\n"
      "  -h, --help    show this text and exit\n"
      "  --version     show the version and exit\n"
      "  --            every later argument is a frame file, even one starting with -\n"
      "\n"
      "The terrain is loaded first, then the frames. Without arguments the\n"
      "window opens empty.\n");
}

QString VersionText() {
  return QStringLiteral("quillmere " QM_VERSION "\n");
}

}  // namespace qm
