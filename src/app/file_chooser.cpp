#include "app/file_chooser.h"

#include <QFileDialog>

namespace qm {

// No title and no filter: every file is listed, under the dialog's own caption.
QStringList DialogFileChooser::ChooseFramesToOpen(const QString& startDir) {
  return QFileDialog::getOpenFileNames(parent_, QString(), startDir);
}

std::optional<QString> DialogFileChooser::ChooseTerrain(const QString& startDir) {
  QString path = QFileDialog::getOpenFileName(parent_, QString(), startDir);
  if (path.isEmpty()) return std::nullopt;
  return path;
}

}  // namespace qm
