#include "app/startup_probe.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace qm {

namespace {

class PaintProbe : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint && !fired_) {
      fired_ = true;
      // Once this paint has finished and reached the screen.
      QTimer::singleShot(0, [] {
        std::puts("painted");
        std::fflush(stdout);
        QCoreApplication::quit();
      });
    }
    return false;
  }

 private:
  bool fired_ = false;
};

}  // namespace

void ArmStartupProbe(QWidget& window) {
  if (qEnvironmentVariableIsEmpty("QM_STARTUP_PROBE")) return;
  window.installEventFilter(new PaintProbe(&window));
  window.update();  // start-up may have painted already: one more paint, whole
}

}  // namespace qm
