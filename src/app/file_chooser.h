// The open dialogs of File > Open and File > Load DEM, behind an interface so
// that tests can script the user's choice.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "core/time/time_axis.h"

class QWidget;

namespace qm {

// The dialogs' file filters: every grid the readers take first.
QString GridFileFilters();

// What the Open dialog gives: the files, in the dialog's order (none when
// cancelled), and the model time of their names as the run's setting.
struct FramesChoice {
  QStringList paths;
  TimeSettings time;
  QString problem;  // a time setting that cannot be taken; then nothing opens
};

class FileChooser {
 public:
  virtual ~FileChooser() = default;
  // An empty `startDir` leaves the folder to the dialog; `time` is what the
  // dialog shows first.
  virtual FramesChoice ChooseFramesToOpen(const QString& startDir, const TimeSettings& time) = 0;
  // The chosen terrain file, or none when cancelled.
  virtual std::optional<QString> ChooseTerrain(const QString& startDir) = 0;
  // The address of File > Open URL (`last` shown first), or none when cancelled.
  virtual std::optional<QString> ChooseAddress(const QString& last) = 0;
};

class DialogFileChooser : public FileChooser {
 public:
  explicit DialogFileChooser(QWidget* parent) : parent_(parent) {}
  FramesChoice ChooseFramesToOpen(const QString& startDir, const TimeSettings& time) override;
  std::optional<QString> ChooseTerrain(const QString& startDir) override;
  std::optional<QString> ChooseAddress(const QString& last) override;

 private:
  QWidget* parent_;
};

}  // namespace qm
