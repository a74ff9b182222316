// quillmere [--dem FILE] [--variable NAME] [--time-unit UNIT | --time-step STEP]
// [--cache-memory SIZE] [--follow [--settle SECONDS]] [--arrows] [--debris-factor DF]
// [--hazard-classes uk|arr] [FRAME-FILE ...] [--run FRAME-FILE ...]..., or --help, --version
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

#include "core/hazard/hazard_rating.h"
#include "core/time/time_axis.h"

namespace qm {

// A file given on the command line as it is opened: a local one by its
// absolute path, an address (https://..., s3://...) as it is.
QString StartLocation(const QString& argument);

struct StartupFiles {
  bool Help = false;
  bool Version = false;
  std::optional<QString> Terrain;  // --dem
  QStringList Frames;              // run 0's: the files before any --run, else the first --run's
  QList<QStringList> MoreRuns;     // each later --run's files
  std::optional<uint64_t> CacheMemory;         // --cache-memory
  std::optional<QString> Variable;             // --variable
  TimeSettings Time;                           // --time-unit, --time-step
  bool Follow = false;                         // --follow
  std::optional<int64_t> SettleNs;             // --settle
  bool Arrows = false;                         // --arrows
  double DebrisFactor = kDefaultDebrisFactor;  // --debris-factor
  HazardScheme Hazard = HazardScheme::Uk;      // --hazard-classes
  QString Error;  // non-empty when the arguments could not be understood
};

// `arguments` without the program's own name.
StartupFiles ParseCommandLine(const QStringList& arguments);

QString UsageText();
QString VersionText();  // "quillmere 0.1"

}  // namespace qm
