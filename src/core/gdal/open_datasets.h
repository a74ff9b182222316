// Rasters kept open between reads while a load asks for it, so that a file
// of many frames is opened once per load instead of once per frame. A
// dataset is lent to one thread at a time: GDAL's datasets must not be used
// by two threads at once.
#pragma once

#include <string>

#include "core/gdal/gdal_dataset.h"

namespace qm {

class DatasetLease {
 public:
  DatasetLease(DatasetLease&& other) noexcept;
  DatasetLease& operator=(DatasetLease&&) = delete;
  DatasetLease(const DatasetLease&) = delete;
  ~DatasetLease();  // gives the dataset back, or closes it

  const GdalDataset& operator*() const { return *dataset_; }
  const GdalDataset* operator->() const { return dataset_; }

 private:
  friend DatasetLease BorrowDataset(const std::string&, const std::string&, const std::string&);
  DatasetLease(GdalDataset* dataset, std::string key, bool kept)
      : dataset_(dataset), key_(std::move(key)), kept_(kept) {}

  GdalDataset* dataset_;
  std::string key_;  // of the kept dataset; "" for one of its own
  bool kept_;
};

// `source` (a path or a subdataset of the file `file`) opened read-only, or
// the one kept open for it while the file is unchanged. Waits while another
// thread has it, so that the frames of one file are read one after another
// from one dataset. Throws GridError as GdalDataset does.
DatasetLease BorrowDataset(const std::string& source, const std::string& file,
                           const std::string& name);

// Counted: while any keep is on, datasets of several bands (or of several
// variables) given back stay open; when the last one ends, every kept
// dataset is closed.
void KeepDatasetsOpen(bool keep);

}  // namespace qm
