// The open dialogs of File > Open and File > Load DEM, behind an interface so
// that tests can script the user's choice.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

namespace qm {

// The dialogs' file filters: every grid the readers take first.
QString GridFileFilters();

class FileChooser {
 public:
  virtual ~FileChooser() = default;
  // The chosen files, in the dialog's order; empty when cancelled. An empty
  // `startDir` leaves the folder to the dialog.
  virtual QStringList ChooseFramesToOpen(const QString& startDir) = 0;
  // The chosen terrain file, or none when cancelled.
  virtual std::optional<QString> ChooseTerrain(const QString& startDir) = 0;
};

class DialogFileChooser : public FileChooser {
 public:
  explicit DialogFileChooser(QWidget* parent) : parent_(parent) {}
  QStringList ChooseFramesToOpen(const QString& startDir) override;
  std::optional<QString> ChooseTerrain(const QString& startDir) override;

 private:
  QWidget* parent_;
};

}  // namespace qm
