#include "core/store/cache_key.h"

#include <cstdio>

namespace qm {

std::string KeyText(const CacheKey& key) {
  return key.Path + '\n' + std::to_string(key.FrameIndex) + '\n' + IdentityText(key.File);
}

std::string KeyDigest(std::string_view text, int hashes) {
  constexpr uint64_t kBases[] = {0xcbf29ce484222325ull, 0x84222325cbf29ce4ull};
  std::string digest;
  for (int i = 0; i < hashes && i < 2; ++i) {
    char word[17];
    std::snprintf(word, sizeof word, "%016llx",
                  static_cast<unsigned long long>(Fnv1a(text, kBases[i])));
    digest += word;
  }
  return digest;
}

}  // namespace qm
