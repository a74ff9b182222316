// Rasters kept open between reads while a load asks for it, so that a load
// opens each file once instead of once per pass and per frame. A dataset is
// lent to one thread at a time: GDAL's datasets must not be used by two
// threads at once.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "core/gdal/gdal_dataset.h"

namespace qm {

class DatasetLease {
 public:
  DatasetLease(DatasetLease&& other) noexcept = default;
  DatasetLease& operator=(DatasetLease&&) = delete;
  DatasetLease(const DatasetLease&) = delete;
  ~DatasetLease();  // gives the dataset back, or closes it

  const GdalDataset& operator*() const { return *dataset_; }
  const GdalDataset* operator->() const { return dataset_.get(); }

 private:
  friend DatasetLease BorrowDataset(const std::string&, const std::string&, const std::string&,
                                    std::size_t);
  DatasetLease(std::unique_ptr<GdalDataset> dataset, std::string key)
      : dataset_(std::move(dataset)), key_(std::move(key)) {}

  std::unique_ptr<GdalDataset> dataset_;
  std::string key_;  // on the shelf; "" for one closed when it comes back
};

// `source` (a path or a subdataset of the file `file`) opened read-only, or
// the one kept open for it (and for `part` of its rows) while the file is
// unchanged. Waits while another thread has it. Throws GridError as
// GdalDataset does.
DatasetLease BorrowDataset(const std::string& source, const std::string& file,
                           const std::string& name, std::size_t part = 0);

// Counted: while any keep is on, datasets given back stay open, the least
// lately used closed beyond kMostDatasetsKept; when the last keep ends,
// every kept dataset is closed.
void KeepDatasetsOpen(bool keep);
bool DatasetsKeptOpen();

// Each kept dataset holds a descriptor or two: a run of ten thousand files
// must not hold them all.
constexpr std::size_t kMostDatasetsKept = 64;

}  // namespace qm
