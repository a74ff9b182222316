#include "app/load_runner.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <exception>
#include <thread>

#include "app/wait_cursor.h"
#include "core/raster/grid_file.h"

namespace qm {

namespace {

constexpr int kProgressSteps = 1000;
constexpr std::chrono::milliseconds kProgressTick{100};

bool IsUserInput(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::Gesture:
    case QEvent::NativeGesture:
    case QEvent::DragEnter:
    case QEvent::Drop:
      return true;
    default:
      return false;
  }
}

// The command's own thread; the loop ends once it has finished.
class Worker {
 public:
  Worker(const LoadRunner::Command& command, LoadProgress& progress, QEventLoop& loop)
      : thread_([&command, &progress, &loop, this] {
          try {
            command(progress);
          } catch (...) {
            error_ = std::current_exception();
          }
          QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        }) {}
  ~Worker() { Join(); }
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;

  void Join() {
    if (thread_.joinable()) thread_.join();
  }
  std::exception_ptr Error() const { return error_; }

 private:
  std::exception_ptr error_;
  std::thread thread_;
};

}  // namespace

LoadRunner::LoadRunner(QStatusBar* statusBar)
    : QObject(statusBar), bar_(new QProgressBar), cancel_(new QPushButton(tr("Cancel"))) {
  bar_->setObjectName("LoadProgressBar");
  bar_->setRange(0, kProgressSteps);
  bar_->setTextVisible(false);
  bar_->setMaximumWidth(150);
  cancel_->setObjectName("LoadCancelButton");
  cancel_->setFocusPolicy(Qt::NoFocus);
  statusBar->addPermanentWidget(bar_);
  statusBar->addPermanentWidget(cancel_);
  bar_->hide();
  cancel_->hide();
  connect(cancel_, &QPushButton::clicked, this, [this] {
    if (progress_) progress_->cancel = true;
  });
}

bool LoadRunner::Run(const Command& command) {
  WaitCursor hourglass;
  LoadProgress progress;
  std::exception_ptr error;
  {
    Hold hold(*this, progress);
    QEventLoop loop;
    Worker worker(command, progress, loop);
    loop.exec();
    worker.Join();
    error = worker.Error();
  }
  if (!error) return true;
  try {
    std::rethrow_exception(error);
  } catch (const ReadCancelled&) {
    return false;
  }
}

LoadRunner::Hold::Hold(LoadRunner& runner, LoadProgress& progress) : runner_(runner) {
  runner_.progress_ = &progress;
  runner_.busy_ = true;
  qApp->installEventFilter(&runner_);
  reveal_.setSingleShot(true);
  connect(&reveal_, &QTimer::timeout, &runner_, [this] {
    runner_.ShowProgress();
    runner_.bar_->show();
    runner_.cancel_->show();
  });
  connect(&tick_, &QTimer::timeout, &runner_, [this] { runner_.ShowProgress(); });
  reveal_.start(runner_.progressDelay_);
  tick_.start(kProgressTick);
}

LoadRunner::Hold::~Hold() {
  qApp->removeEventFilter(&runner_);
  runner_.busy_ = false;
  runner_.progress_ = nullptr;
  runner_.bar_->hide();
  runner_.cancel_->hide();
  emit runner_.Finished();
}

void LoadRunner::ShowProgress() {
  uint64_t total = progress_->total;
  uint64_t done = std::min<uint64_t>(progress_->done, total);
  double share = total == 0 ? 0.0 : static_cast<double>(done) / static_cast<double>(total);
  bar_->setValue(static_cast<int>(share * kProgressSteps));
}

// While a command runs, input reaches only the Cancel button.
bool LoadRunner::eventFilter(QObject* watched, QEvent* event) {
  if (!IsUserInput(event->type()) || !watched->isWidgetType()) return false;
  return watched != cancel_;
}

}  // namespace qm
