// The Open dialog's row for the model time of the names: their numbers as
// times in a unit, or as counts of steps of a length, or frame numbers only.
#pragma once

#include <QWidget>

#include "core/time/time_axis.h"

class QComboBox;
class QLineEdit;

namespace qm {

class TimeChoice : public QWidget {
  Q_OBJECT

 public:
  explicit TimeChoice(QWidget* parent = nullptr);

  void SetSettings(const TimeSettings& settings);
  // What the row says; none, with `problem` set, for a step that is no length
  // of time.
  std::optional<TimeSettings> Settings(QString& problem) const;

  QComboBox* Kind() const { return kind_; }
  QLineEdit* Step() const { return step_; }

 private:
  QComboBox* kind_;
  QLineEdit* step_;
};

}  // namespace qm
