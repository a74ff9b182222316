#include "core/gdal/open_datasets.h"

#include <condition_variable>
#include <list>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "core/platform/platform.h"

namespace qm {

namespace {

struct Kept {
  std::unique_ptr<GdalDataset> dataset;   // none while it is being opened
  std::thread::id lentTo;                 // none while it is free
  std::list<std::string>::iterator idle;  // its place among the free, while free
};

struct Shelf {
  std::mutex mutex;
  std::condition_variable returned;
  std::map<std::string, Kept> kept;
  std::list<std::string> idle;  // the keys of the free, the least lately given back first
  int keeps = 0;
};

Shelf& TheShelf() {
  static Shelf* shelf = new Shelf;  // used until the last thread ends
  return *shelf;
}

// A file rewritten since its dataset was opened gets a new one.
std::string KeyOf(const std::string& source, const std::string& file, std::size_t part) {
  const std::optional<FileIdentity> identity = IdentityOf(file);
  const std::string key = source + "\npart " + std::to_string(part);
  return identity ? key + '\n' + IdentityText(*identity) : key;
}

}  // namespace

DatasetLease::~DatasetLease() {
  if (!dataset_ || key_.empty()) return;
  Shelf& shelf = TheShelf();
  std::vector<std::unique_ptr<GdalDataset>> closing;  // closed outside the lock
  {
    std::lock_guard lock(shelf.mutex);
    const auto it = shelf.kept.find(key_);
    if (shelf.keeps == 0) {
      closing.push_back(std::move(dataset_));
      shelf.kept.erase(it);
    } else {
      it->second.dataset = std::move(dataset_);
      it->second.lentTo = std::thread::id();
      it->second.idle = shelf.idle.insert(shelf.idle.end(), key_);
      while (shelf.idle.size() > kMostDatasetsKept) {
        const auto oldest = shelf.kept.find(shelf.idle.front());
        closing.push_back(std::move(oldest->second.dataset));
        shelf.kept.erase(oldest);
        shelf.idle.pop_front();
      }
    }
  }
  shelf.returned.notify_all();
}

DatasetLease BorrowDataset(const std::string& source, const std::string& file,
                           const std::string& name, std::size_t part) {
  Shelf& shelf = TheShelf();
  std::string key = KeyOf(source, file, part);
  std::unique_lock lock(shelf.mutex);
  const auto own = [&] {
    lock.unlock();
    return DatasetLease(std::make_unique<GdalDataset>(source, name), "");
  };
  if (shelf.keeps == 0) return own();
  auto it = shelf.kept.find(key);
  // The same thread asking again (one frame's read within another's) gets
  // one of its own rather than waiting for itself.
  if (it != shelf.kept.end() && it->second.lentTo == std::this_thread::get_id()) return own();
  // Waits for the thread that has it: the frames of a file are read one
  // after another from one dataset, whose blocks hold the next frame's.
  while (it != shelf.kept.end() && it->second.lentTo != std::thread::id()) {
    shelf.returned.wait(lock);
    it = shelf.kept.find(key);
  }
  if (it == shelf.kept.end()) {
    it = shelf.kept.emplace(key, Kept{}).first;
  } else {
    shelf.idle.erase(it->second.idle);
  }
  it->second.lentTo = std::this_thread::get_id();
  if (it->second.dataset) return DatasetLease(std::move(it->second.dataset), std::move(key));
  lock.unlock();
  std::unique_ptr<GdalDataset> opened;
  try {
    opened = std::make_unique<GdalDataset>(source, name);
  } catch (...) {
    lock.lock();
    shelf.kept.erase(key);
    lock.unlock();
    shelf.returned.notify_all();
    throw;
  }
  return DatasetLease(std::move(opened), std::move(key));
}

void KeepDatasetsOpen(bool keep) {
  Shelf& shelf = TheShelf();
  std::vector<std::unique_ptr<GdalDataset>> closing;
  {
    std::lock_guard lock(shelf.mutex);
    shelf.keeps += keep ? 1 : -1;
    if (shelf.keeps > 0) return;
    // Those lent out now are closed when they come back.
    for (const std::string& key : shelf.idle) {
      const auto it = shelf.kept.find(key);
      closing.push_back(std::move(it->second.dataset));
      shelf.kept.erase(it);
    }
    shelf.idle.clear();
  }
}

bool DatasetsKeptOpen() {
  Shelf& shelf = TheShelf();
  std::lock_guard lock(shelf.mutex);
  return shelf.keeps > 0;
}

}  // namespace qm
