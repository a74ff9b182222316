// The question which variable to read when a file holds several (NetCDF),
// behind an interface so that tests can script the answer.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

namespace qm {

class VariableChooser {
 public:
  virtual ~VariableChooser() = default;
  // The variable chosen of `file`'s, or none when the user cancels.
  virtual std::optional<QString> Choose(const QString& file, const QStringList& variables) = 0;
};

class DialogVariableChooser : public VariableChooser {
 public:
  explicit DialogVariableChooser(QWidget* parent) : parent_(parent) {}
  std::optional<QString> Choose(const QString& file, const QStringList& variables) override;

 private:
  QWidget* parent_;
};

}  // namespace qm
