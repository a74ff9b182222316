#include "core/store/cache_key.h"

#include <cstdio>

namespace qm {

namespace {

uint64_t Fnv1a(std::string_view text, uint64_t basis) {
  uint64_t h = basis;
  for (const char ch : text) {
    h ^= static_cast<unsigned char>(ch);
    h *= 0x100000001b3ull;
  }
  return h;
}

}  // namespace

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
