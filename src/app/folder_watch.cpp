#include "app/folder_watch.h"

#include <QFile>
#include <QStringList>
#include <algorithm>

namespace qm {

namespace {

constexpr std::chrono::milliseconds kGather{30};
constexpr std::chrono::milliseconds kPoll{5000};

QString Shown(const std::string& path) {
  return QFile::decodeName(QByteArray::fromStdString(path.empty() ? std::string(".") : path));
}

}  // namespace

FolderWatch::FolderWatch(QObject* parent) : QObject(parent) {
  gather_.setSingleShot(true);
  gather_.setInterval(kGather);
  wake_.setSingleShot(true);
  wake_.setTimerType(Qt::PreciseTimer);
  poll_.setInterval(kPoll);
  connect(&gather_, &QTimer::timeout, this, &FolderWatch::LookWanted);
  connect(&wake_, &QTimer::timeout, this, &FolderWatch::LookWanted);
  connect(&poll_, &QTimer::timeout, this, &FolderWatch::LookWanted);
  connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, &FolderWatch::Soon);
  connect(&watcher_, &QFileSystemWatcher::fileChanged, this, [this](const QString& path) {
    if (!watcher_.files().contains(path)) files_.remove(path);  // removed: watched anew if back
    Soon();
  });
}

void FolderWatch::Start(const std::vector<std::string>& folders) {
  Stop();
  QStringList paths;
  for (const std::string& folder : folders) paths << Shown(folder);
  watcher_.addPaths(paths);
  poll_.start();
  active_ = true;
}

void FolderWatch::Stop() {
  active_ = false;
  gather_.stop();
  wake_.stop();
  poll_.stop();
  files_.clear();
  if (!watcher_.files().isEmpty()) watcher_.removePaths(watcher_.files());
  if (!watcher_.directories().isEmpty()) watcher_.removePaths(watcher_.directories());
}

void FolderWatch::WatchFiles(const std::vector<std::string>& files) {
  // Most looks find no new file: nothing to convert then.
  if (!active_ || files.size() <= static_cast<std::size_t>(files_.size())) return;
  QStringList wanted;
  for (const std::string& file : files) {
    const QString path = Shown(file);
    if (!files_.contains(path)) wanted << path;
  }
  if (wanted.isEmpty()) return;
  for (const QString& path : wanted) files_.insert(path);
  for (const QString& refused : watcher_.addPaths(wanted)) files_.remove(refused);  // polled
}

void FolderWatch::WakeAt(std::optional<int64_t> deadline) {
  wake_.stop();
  if (!active_ || !deadline) return;
  const int64_t waitNs = std::max<int64_t>(0, *deadline - NowNs());
  // Rounded up: a look a little early would find nothing due yet.
  wake_.start(static_cast<int>(std::min<int64_t>((waitNs + 999'999) / 1'000'000, 3'600'000)));
}

int64_t FolderWatch::NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void FolderWatch::SetPollInterval(std::chrono::milliseconds interval) {
  poll_.setInterval(interval);
}

std::chrono::milliseconds FolderWatch::PollInterval() const {
  return poll_.intervalAsDuration();
}

void FolderWatch::Soon() {
  if (active_ && !gather_.isActive()) gather_.start();
}

}  // namespace qm
