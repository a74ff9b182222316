#include "app/file_chooser.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QStringList>
#include <string>
#include <vector>

#include "app/time_choice.h"
#include "core/sources/file_sources.h"

namespace qm {

namespace {

QString Patterns(const std::vector<std::string>& patterns) {
  QStringList list;
  for (const std::string& p : patterns) list << QString::fromStdString(p);
  return list.join(u' ');
}

}  // namespace

QString GridFileFilters() {
  std::vector<std::string> all;
  QStringList filters;
  for (const FileFormat& format : FileSources().Formats()) {
    all.insert(all.end(), format.patterns.begin(), format.patterns.end());
    filters << QString::fromStdString(format.name) + QStringLiteral(" (") +
                   Patterns(format.patterns) + u')';
  }
  filters.prepend(QStringLiteral("Grids (") + Patterns(all) + u')');
  filters << QStringLiteral("All files (*)");
  return filters.join(QStringLiteral(";;"));
}

FramesChoice DialogFileChooser::ChooseFramesToOpen(const QString& startDir,
                                                   const TimeSettings& time) {
  QFileDialog dialog(parent_, QStringLiteral("Open Depth Grids as Frames"), startDir,
                     GridFileFilters());
  dialog.setFileMode(QFileDialog::ExistingFiles);
  // Qt's own dialog: a platform's takes no row of ours for the model time.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  auto* choice = new TimeChoice(&dialog);
  choice->SetSettings(time);
  if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
    grid->addWidget(choice, grid->rowCount(), 0, 1, grid->columnCount());
  FramesChoice result;
  result.time = time;
  if (dialog.exec() != QDialog::Accepted) return result;
  result.paths = dialog.selectedFiles();
  if (const std::optional<TimeSettings> chosen = choice->Settings(result.problem))
    result.time = *chosen;
  return result;
}

std::optional<QString> DialogFileChooser::ChooseAddress(const QString& last) {
  bool ok = false;
  const QString address =
      QInputDialog::getText(parent_, QStringLiteral("Open URL"),
                            QStringLiteral("Frames at (https://host/run/h-*.tif or "
                                           "s3://bucket/run/h-*.tif):"),
                            QLineEdit::Normal, last, &ok)
          .trimmed();
  if (!ok || address.isEmpty()) return std::nullopt;
  return address;
}

std::optional<QString> DialogFileChooser::ChooseTerrain(const QString& startDir) {
  QString path = QFileDialog::getOpenFileName(parent_, QStringLiteral("Load Terrain Grid (DEM)"),
                                              startDir, GridFileFilters());
  if (path.isEmpty()) return std::nullopt;
  return path;
}

}  // namespace qm
