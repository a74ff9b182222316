// What the window keeps across runs: its size and place, its docks, the
// legend's visibility, the playback rate and zoom, and the folder each dialog
// last chose from.
#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

class QSettings;

namespace qm {

enum class Dialog { Frames, Terrain };

class WindowSettings {
 public:
  // Null: the user's own settings of the application.
  explicit WindowSettings(std::unique_ptr<QSettings> settings);
  ~WindowSettings();

  QByteArray Geometry() const;
  QByteArray DockState() const;
  void SetWindow(const QByteArray& geometry, const QByteArray& dockState);
  bool LegendVisible() const;  // true until chosen otherwise
  void SetLegendVisible(bool visible);
  // The Frames/s text and the zoom in sixteenths last in use; empty and 0
  // before the first run ends.
  QString Rate() const;
  int Zoom() const;
  void SetView(const QString& rate, int zoomSixteenths);
  // Empty when the dialog has never been used.
  QString Folder(Dialog dialog) const;
  void SetFolder(Dialog dialog, const QString& folder);

 private:
  std::unique_ptr<QSettings> settings_;
};

}  // namespace qm
