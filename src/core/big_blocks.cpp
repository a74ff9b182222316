#include "core/big_blocks.h"

#include <malloc.h>

#include <mutex>

namespace qm {

void MapBigBlocks() {
#ifdef M_MMAP_THRESHOLD
  static std::once_flag once;
  // A fixed threshold also keeps glibc's trim threshold at its small default.
  std::call_once(once, [] { mallopt(M_MMAP_THRESHOLD, static_cast<int>(kBigBlockBytes)); });
#endif
}

}  // namespace qm
