#include "core/work/big_blocks.h"

#include <malloc.h>

#include <mutex>

namespace qm {

void MapBigBlocks() {
#ifdef M_MMAP_THRESHOLD
  static std::once_flag once;
  std::call_once(once, [] {
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(kBigBlockBytes));
    // A fixed threshold also fixes the trim threshold, at 128 KB: then every
    // short-lived block of a few hundred KB (a picture being painted) would
    // hand its pages back and fault them in again.
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(kBigBlockBytes));
  });
#endif
}

}  // namespace qm
