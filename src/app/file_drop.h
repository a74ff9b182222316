// Grid files dropped onto the window, and the question a single dropped file
// raises while frames are open; behind an interface so tests can answer it.
#pragma once

#include <QString>
#include <QStringList>

class QMimeData;
class QWidget;

namespace qm {

enum class DroppedFileUse { Terrain, Frame, Nothing };

class DropQuestion {
 public:
  virtual ~DropQuestion() = default;
  // Whether the one file dropped while frames are open is the terrain.
  virtual DroppedFileUse AskAboutFile(const QString& path) = 0;
};

class MessageBoxDropQuestion : public DropQuestion {
 public:
  explicit MessageBoxDropQuestion(QWidget* parent) : parent_(parent) {}
  DroppedFileUse AskAboutFile(const QString& path) override;

 private:
  QWidget* parent_;
};

// The local files of a drop, in its order; folders and other URLs are left out.
QStringList DroppedFiles(const QMimeData& data);

}  // namespace qm
