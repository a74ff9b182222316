#include "core/gdal/open_datasets.h"

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "core/platform/platform.h"

namespace qm {

namespace {

struct Kept {
  std::unique_ptr<GdalDataset> dataset;
  std::thread::id lentTo;  // none while it is free
};

struct Shelf {
  std::mutex mutex;
  std::condition_variable returned;
  std::map<std::string, Kept> kept;
  int keeps = 0;
};

Shelf& TheShelf() {
  static Shelf* shelf = new Shelf;  // used until the last thread ends
  return *shelf;
}

// A file rewritten since its dataset was opened gets a new one.
std::string KeyOf(const std::string& source, const std::string& file) {
  const std::optional<FileIdentity> identity = IdentityOf(file);
  if (!identity) return source;
  return source + '\n' + IdentityText(*identity);
}

}  // namespace

DatasetLease::DatasetLease(DatasetLease&& other) noexcept
    : dataset_(other.dataset_), key_(std::move(other.key_)), kept_(other.kept_) {
  other.dataset_ = nullptr;
}

DatasetLease::~DatasetLease() {
  if (dataset_ == nullptr) return;
  if (!kept_) {
    delete dataset_;
    return;
  }
  Shelf& shelf = TheShelf();
  std::unique_ptr<GdalDataset> closing;
  {
    std::lock_guard lock(shelf.mutex);
    const auto it = shelf.kept.find(key_);
    it->second.lentTo = std::thread::id();
    // A raster of one band is one frame: read once per load, and keeping it
    // open only holds GDAL's buffers for it.
    if (shelf.keeps == 0 || dataset_->BandCount() == 1) {
      closing = std::move(it->second.dataset);
      shelf.kept.erase(it);
    }
  }
  shelf.returned.notify_all();
}

DatasetLease BorrowDataset(const std::string& source, const std::string& file,
                           const std::string& name) {
  Shelf& shelf = TheShelf();
  const std::string key = KeyOf(source, file);
  std::unique_lock lock(shelf.mutex);
  const auto own = [&] {
    lock.unlock();
    return DatasetLease(new GdalDataset(source, name), "", false);
  };
  if (shelf.keeps == 0) return own();
  auto it = shelf.kept.find(key);
  // The same thread asking again (one frame's read within another's) gets
  // one of its own rather than waiting for itself.
  if (it != shelf.kept.end() && it->second.lentTo == std::this_thread::get_id()) return own();
  while (it != shelf.kept.end() && it->second.lentTo != std::thread::id()) {
    shelf.returned.wait(lock);
    it = shelf.kept.find(key);
  }
  if (it == shelf.kept.end()) it = shelf.kept.emplace(key, Kept{}).first;
  it->second.lentTo = std::this_thread::get_id();
  if (it->second.dataset) return DatasetLease(it->second.dataset.get(), key, true);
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
  lock.lock();
  GdalDataset* dataset = opened.get();
  shelf.kept[key].dataset = std::move(opened);
  return DatasetLease(dataset, key, true);
}

void KeepDatasetsOpen(bool keep) {
  Shelf& shelf = TheShelf();
  std::map<std::string, Kept> closing;
  {
    std::lock_guard lock(shelf.mutex);
    shelf.keeps += keep ? 1 : -1;
    if (shelf.keeps > 0) return;
    // Those lent out now are closed when they come back.
    for (auto it = shelf.kept.begin(); it != shelf.kept.end();) {
      if (it->second.lentTo == std::thread::id()) {
        closing.insert(shelf.kept.extract(it++));
      } else {
        ++it;
      }
    }
  }
}

}  // namespace qm
