#include "app/file_chooser.h"

#include <QFileDialog>
#include <QStringList>
#include <string>
#include <vector>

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

QStringList DialogFileChooser::ChooseFramesToOpen(const QString& startDir) {
  return QFileDialog::getOpenFileNames(parent_, QStringLiteral("Open Depth Grids as Frames"),
                                       startDir, GridFileFilters());
}

std::optional<QString> DialogFileChooser::ChooseTerrain(const QString& startDir) {
  QString path = QFileDialog::getOpenFileName(parent_, QStringLiteral("Load Terrain Grid (DEM)"),
                                              startDir, GridFileFilters());
  if (path.isEmpty()) return std::nullopt;
  return path;
}

}  // namespace qm
