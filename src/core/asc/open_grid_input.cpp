#include "core/asc/open_grid_input.h"

#include "core/asc/gzip_input.h"

namespace qm {

std::unique_ptr<GridInput> OpenGridInput(const std::string& path, const std::string& name) {
  auto file = std::make_unique<FileInput>(path, name);
  Scratch scratch;
  // Known by its first bytes, whatever the file is called: no text grid
  // starts with them.
  if (IsGzip(file->ReadAt(0, 2, scratch)))
    return std::make_unique<GzipInput>(std::move(file), name);
  return file;
}

}  // namespace qm
