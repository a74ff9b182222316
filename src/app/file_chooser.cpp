#include "app/file_chooser.h"

#include <QFileDialog>

namespace qm {

namespace {

const QString kGridFilter =
    QStringLiteral("Esri ASCII grids (*.asc *.txt *.wd *.max *.dem);;All files (*)");

}  // namespace

QStringList DialogFileChooser::ChooseFramesToOpen(const QString& startDir) {
  return QFileDialog::getOpenFileNames(parent_, QStringLiteral("Open Depth Grids as Frames"),
                                       startDir, kGridFilter);
}

std::optional<QString> DialogFileChooser::ChooseTerrain(const QString& startDir) {
  QString path = QFileDialog::getOpenFileName(parent_, QStringLiteral("Load Terrain Grid (DEM)"),
                                              startDir, kGridFilter);
  if (path.isEmpty()) return std::nullopt;
  return path;
}

}  // namespace qm
