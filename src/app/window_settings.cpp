#include "app/window_settings.h"

#include <QSettings>

#include "app/error_display.h"

namespace qm {

namespace {

const QString kGeometry = QStringLiteral("window/geometry");
const QString kDockState = QStringLiteral("window/docks");
const QString kLegendVisible = QStringLiteral("legend/visible");
const QString kRate = QStringLiteral("view/rate");
const QString kZoom = QStringLiteral("view/zoom");

QString FolderKey(Dialog dialog) {
  return dialog == Dialog::Frames ? QStringLiteral("folders/frames")
                                  : QStringLiteral("folders/terrain");
}

}  // namespace

WindowSettings::WindowSettings(std::unique_ptr<QSettings> settings)
    : settings_(settings ? std::move(settings)
                         : std::make_unique<QSettings>(QString::fromUtf8(kAppTitle),
                                                       QString::fromUtf8(kAppTitle))) {}

WindowSettings::~WindowSettings() = default;

QByteArray WindowSettings::Geometry() const {
  return settings_->value(kGeometry).toByteArray();
}

QByteArray WindowSettings::DockState() const {
  return settings_->value(kDockState).toByteArray();
}

void WindowSettings::SetWindow(const QByteArray& geometry, const QByteArray& dockState) {
  settings_->setValue(kGeometry, geometry);
  settings_->setValue(kDockState, dockState);
  settings_->sync();
}

bool WindowSettings::LegendVisible() const {
  return settings_->value(kLegendVisible, true).toBool();
}

void WindowSettings::SetLegendVisible(bool visible) {
  settings_->setValue(kLegendVisible, visible);
  settings_->sync();
}

QString WindowSettings::Rate() const {
  return settings_->value(kRate).toString();
}

int WindowSettings::Zoom() const {
  return settings_->value(kZoom, 0).toInt();
}

void WindowSettings::SetView(const QString& rate, int zoomSixteenths) {
  settings_->setValue(kRate, rate);
  settings_->setValue(kZoom, zoomSixteenths);
  settings_->sync();
}

QString WindowSettings::Folder(Dialog dialog) const {
  return settings_->value(FolderKey(dialog)).toString();
}

void WindowSettings::SetFolder(Dialog dialog, const QString& folder) {
  settings_->setValue(FolderKey(dialog), folder);
}

}  // namespace qm
