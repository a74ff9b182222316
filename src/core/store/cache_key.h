// What names a copy in the cache folder: the one key of a frame and the one
// hash made of keys.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/platform/platform.h"

namespace qm {

// One frame of one file as it was when read. A copy is used only for exactly
// this key: any change to the file's size, times or inode misses.
struct CacheKey {
  std::string Path;         // absolute
  uint32_t FrameIndex = 0;  // within the file
  FileIdentity File;
};

// The key in words: a copy's head holds them, so that a copy whose name
// clashes with another key's is never taken for it.
std::string KeyText(const CacheKey& key);

// `text` as lower-case hex digits of 64-bit FNV-1a hashes: one hash (16
// digits) names a copy whose head holds the whole text; two independent ones
// (32 digits) stand for a text no head holds, where a clash must be out of reach.
std::string KeyDigest(std::string_view text, int hashes = 1);

}  // namespace qm
