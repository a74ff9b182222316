// Runs one loading command on a worker thread while the window goes on
// repainting but takes no input, under the hourglass. After a short while a
// progress bar and a Cancel button appear in the status bar.
#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>

#include "core/sequence/workspace.h"

class QProgressBar;
class QPushButton;
class QStatusBar;

namespace qm {

class LoadRunner : public QObject {
  Q_OBJECT

 public:
  using Command = std::function<void(LoadProgress&)>;

  explicit LoadRunner(QStatusBar* statusBar);

  // Runs `command` to its end. Returns false when the user cancelled it;
  // rethrows whatever else it threw.
  bool Run(const Command& command);
  bool Busy() const { return busy_; }

  void SetProgressDelay(std::chrono::milliseconds delay) { progressDelay_ = delay; }
  QProgressBar* ProgressBar() const { return bar_; }
  QPushButton* CancelButton() const { return cancel_; }

 signals:
  // A command has ended, whichever way.
  void Finished();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // While a command runs: input held back, progress shown after the delay.
  class Hold {
   public:
    Hold(LoadRunner& runner, LoadProgress& progress);
    ~Hold();
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

   private:
    LoadRunner& runner_;
    QTimer reveal_;
    QTimer tick_;
  };

  void ShowProgress();

  QProgressBar* bar_;
  QPushButton* cancel_;
  LoadProgress* progress_ = nullptr;
  bool busy_ = false;
  std::chrono::milliseconds progressDelay_{500};
};

}  // namespace qm
