// When to look at a followed folder: at once (after a short gathering) when
// inotify reports a change, at the time the readiness tracker asks for, and
// on a slow poll for folders where inotify stays silent (network shares).
// Between those nothing runs.
#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QSet>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qm {

class FolderWatch : public QObject {
  Q_OBJECT

 public:
  explicit FolderWatch(QObject* parent = nullptr);

  void Start(const std::vector<std::string>& folders);
  void Stop();
  // Files whose writes should wake a look (inotify sees a folder's new and
  // removed names only). Those it cannot watch are left to the poll.
  void WatchFiles(const std::vector<std::string>& files);
  // Asks for a look at `deadline` on the steady clock (ns), or none.
  void WakeAt(std::optional<int64_t> deadline);
  static int64_t NowNs();

  void SetPollInterval(std::chrono::milliseconds interval);
  std::chrono::milliseconds PollInterval() const;

 signals:
  void LookWanted();

 private:
  void Soon();

  QFileSystemWatcher watcher_;
  QSet<QString> files_;  // asked for; a removed file leaves the watcher by itself
  QTimer gather_;        // a burst of change signals gives one look
  QTimer wake_;
  QTimer poll_;
  bool active_ = false;
};

}  // namespace qm
