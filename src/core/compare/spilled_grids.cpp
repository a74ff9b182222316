#include "core/compare/spilled_grids.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "core/sequence/load_command.h"

namespace qm {
namespace {

[[noreturn]] void Fail(const char* what) {
  throw LoadError(std::string("the members' maximum depths cannot be kept on the disk: ") + what +
                  ": " + std::strerror(errno));
}

}  // namespace

SpilledGrids::SpilledGrids(int32_t cols, int32_t rows) : cols_(cols), rows_(rows) {
  file_ = std::tmpfile();  // unnamed: nothing is left behind, whatever ends the process
  if (!file_) Fail("no temporary file");
}

SpilledGrids::~SpilledGrids() {
  std::fclose(file_);
}

void SpilledGrids::Seek(std::size_t slot, int32_t row) {
  const uint64_t cells = static_cast<uint64_t>(cols_) * static_cast<uint64_t>(rows_);
  const uint64_t at =
      (slot * cells + static_cast<uint64_t>(row) * static_cast<uint64_t>(cols_)) * sizeof(float);
  if (std::fseek(file_, static_cast<long>(at), SEEK_SET) != 0) Fail("seek");
}

void SpilledGrids::Put(std::size_t slot, const Grid& grid) {
  const std::lock_guard lock(mutex_);
  Seek(slot, 0);
  if (std::fwrite(grid.Data(), sizeof(float), grid.CellCount(), file_) != grid.CellCount())
    Fail("write");
  if (std::fflush(file_) != 0) Fail("write");
}

void SpilledGrids::GetRows(std::size_t slot, int32_t row0, int32_t rows, float* out) {
  const std::lock_guard lock(mutex_);
  Seek(slot, row0);
  const std::size_t n = static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols_);
  if (std::fread(out, sizeof(float), n, file_) != n) Fail("read");
}

}  // namespace qm
