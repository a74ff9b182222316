#include "app/file_chooser.h"

#include <QFileDialog>

namespace qm {

QString GridFileFilters() {
  return QStringLiteral(
      "Grids (*.asc *.txt *.wd *.max *.dem *.gz *.tif *.tiff *.nc);;"
      "Esri ASCII grids (*.asc *.txt *.wd *.max *.dem);;"
      "Gzip'd grids (*.gz);;GeoTIFF (*.tif *.tiff);;NetCDF (*.nc);;"
      "All files (*)");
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
