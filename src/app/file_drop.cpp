/*
 * Sorts out what was dropped on the window: DroppedFiles reduces the drop to local file paths, and
 * the message box asks what a single file is meant to be.
 */
#include "app/file_drop.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>

#include "app/error_display.h"

namespace qm {

DroppedFileUse MessageBoxDropQuestion::AskAboutFile(const QString& path) {
  QMessageBox box(QMessageBox::Question, QString::fromUtf8(kAppTitle),
                  QStringLiteral("Is \u201c%1\u201d the terrain (DEM) beneath the open frames?")
                      .arg(QFileInfo(path).fileName()),
                  QMessageBox::NoButton, parent_);
  box.setInformativeText(
      QStringLiteral("A terrain is loaded beneath the frames, as with Load DEM; a frame replaces "
                     "the open frames."));
  QPushButton* terrain = box.addButton(QStringLiteral("Load as &Terrain"), QMessageBox::YesRole);
  QPushButton* frame = box.addButton(QStringLiteral("Open as &Frame"), QMessageBox::NoRole);
  // Cancel also gives the Escape key and the box's close button a meaning.
  box.addButton(QMessageBox::Cancel);
  box.setDefaultButton(terrain);
  box.exec();
  // The buttons are compared by pointer because exec() returns no useful standard value for custom
  // buttons.
  if (box.clickedButton() == terrain) return DroppedFileUse::Terrain;
  if (box.clickedButton() == frame) return DroppedFileUse::Frame;
  return DroppedFileUse::Nothing;
}

QStringList DroppedFiles(const QMimeData& data) {
  QStringList files;
  for (const QUrl& url : data.urls()) {
    if (!url.isLocalFile()) continue;
    const QFileInfo info(url.toLocalFile());
    // A path that does not exist is no folder either, so it stays in the list.
    if (!info.isDir()) files << info.absoluteFilePath();
  }
  return files;
}

}  // namespace qm
