#include "core/gdal/open_datasets.h"

#include <algorithm>
#include <list>
#include <mutex>
#include <vector>

#include "core/platform/platform.h"

namespace qm {

namespace {

struct Kept {
  std::string key;
  std::unique_ptr<GdalDataset> dataset;
};

struct Shelf {
  std::mutex mutex;
  std::list<Kept> free;  // the least lately given back first
  int keeps = 0;
};

Shelf& TheShelf() {
  static Shelf* shelf = new Shelf;  // used until the last thread ends
  return *shelf;
}

// A file rewritten since its dataset was opened gets a new one.
std::string KeyOf(const std::string& source, const std::string& file, std::size_t part) {
  const std::optional<FileIdentity> identity = IdentityOf(file);
  const std::string key = part == 0 ? source : source + "\npart " + std::to_string(part);
  return identity ? key + '\n' + IdentityText(*identity) : key;
}

}  // namespace

DatasetLease::~DatasetLease() {
  if (!dataset_ || key_.empty()) return;
  Shelf& shelf = TheShelf();
  std::vector<Kept> closing;  // closed outside the lock
  {
    std::lock_guard lock(shelf.mutex);
    if (shelf.keeps == 0) {
      closing.push_back(Kept{std::move(key_), std::move(dataset_)});
    } else {
      shelf.free.push_back(Kept{std::move(key_), std::move(dataset_)});
      while (shelf.free.size() > kMostDatasetsKept) {
        closing.push_back(std::move(shelf.free.front()));
        shelf.free.pop_front();
      }
    }
  }
}

DatasetLease BorrowDataset(const std::string& source, const std::string& file,
                           const std::string& name, std::size_t part) {
  Shelf& shelf = TheShelf();
  std::string key = KeyOf(source, file, part);
  {
    std::lock_guard lock(shelf.mutex);
    if (shelf.keeps == 0) key.clear();
    // The one given back last is the likeliest to have the blocks asked for next.
    const auto it = std::find_if(shelf.free.rbegin(), shelf.free.rend(),
                                 [&](const Kept& k) { return k.key == key; });
    if (!key.empty() && it != shelf.free.rend()) {
      std::unique_ptr<GdalDataset> dataset = std::move(it->dataset);
      shelf.free.erase(std::next(it).base());
      return DatasetLease(std::move(dataset), std::move(key));
    }
  }
  return DatasetLease(std::make_unique<GdalDataset>(source, name), std::move(key));
}

void KeepDatasetsOpen(bool keep) {
  Shelf& shelf = TheShelf();
  std::list<Kept> closing;
  {
    std::lock_guard lock(shelf.mutex);
    shelf.keeps += keep ? 1 : -1;
    // Those lent out now are closed when they come back.
    if (shelf.keeps == 0) closing.swap(shelf.free);
  }
}

bool DatasetsKeptOpen() {
  Shelf& shelf = TheShelf();
  std::lock_guard lock(shelf.mutex);
  return shelf.keeps > 0;
}

}  // namespace qm
