#include "app/animation_runner.h"

#include <QProgressBar>
#include <QStatusBar>
#include <QToolButton>
#include <exception>

#include "core/raster/grid_file.h"

namespace qm {
namespace {

constexpr int kPollMilliseconds = 100;
constexpr int kBarWidth = 160;

}  // namespace

AnimationRunner::AnimationRunner(QStatusBar* statusBar)
    : QObject(statusBar), bar_(new QProgressBar), cancel_(new QToolButton) {
  cancel_->setText(QStringLiteral("Cancel"));
  cancel_->setAccessibleName(QStringLiteral("Cancel the export"));
  bar_->setObjectName(QStringLiteral("AnimationProgress"));
  cancel_->setObjectName(QStringLiteral("AnimationCancel"));
  cancel_->setFocusPolicy(Qt::NoFocus);
  // Wide enough to say what it writes; the panels beside it give way.
  bar_->setMinimumWidth(kBarWidth);
  bar_->setMaximumWidth(2 * kBarWidth);
  bar_->setTextVisible(true);
  statusBar->addPermanentWidget(bar_);
  statusBar->addPermanentWidget(cancel_);
  ShowWidgets(false);
  poll_.setInterval(kPollMilliseconds);
  connect(&poll_, &QTimer::timeout, this, &AnimationRunner::Poll);
  connect(cancel_, &QToolButton::clicked, this, &AnimationRunner::Cancel);
}

AnimationRunner::~AnimationRunner() {
  progress_.cancel = true;
  if (thread_.joinable()) thread_.join();
}

void AnimationRunner::Start(const QString& what, Job job) {
  if (Busy()) return;
  progress_.done = 0;
  progress_.total = 0;
  progress_.cancel = false;
  done_ = false;
  error_.clear();
  cancelled_ = false;
  bar_->setToolTip(what);
  bar_->setAccessibleName(what);
  bar_->setFormat(QStringLiteral("%1: %p%").arg(what));
  cancel_->setToolTip(QStringLiteral("Stop: %1").arg(what));
  bar_->setRange(0, 0);
  ShowWidgets(true);
  thread_ = std::thread([this, job = std::move(job)] {
    try {
      job(progress_);
    } catch (const ReadCancelled&) {
      cancelled_ = true;
    } catch (const std::exception& e) {
      error_ = e.what();
    } catch (...) {
      error_ = "unexpected error";
    }
    done_ = true;
  });
  poll_.start();
}

void AnimationRunner::Cancel() {
  progress_.cancel = true;
}

void AnimationRunner::CancelAndWait() {
  if (!Busy()) return;
  Cancel();
  thread_.join();
  End();
}

void AnimationRunner::ShowWidgets(bool shown) {
  bar_->setVisible(shown);
  cancel_->setVisible(shown);
}

void AnimationRunner::Poll() {
  const uint64_t total = progress_.total.load();
  if (total > 0) {
    bar_->setRange(0, static_cast<int>(total));
    bar_->setValue(static_cast<int>(progress_.done.load()));
  }
  if (!done_) return;
  thread_.join();
  End();
}

void AnimationRunner::End() {
  poll_.stop();
  ShowWidgets(false);
  const bool cancelled = cancelled_ || (progress_.cancel && error_.empty());
  emit Finished(cancelled, QString::fromStdString(error_));
}

}  // namespace qm
