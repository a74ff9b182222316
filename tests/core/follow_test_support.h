// Shared by the follow tests: a numeric name order like the window's
// collator (digit runs compared as numbers), and frames read from text.
#pragma once

#include <cctype>
#include <string>

#include "core/asc/grid_reader.h"
#include "core/sequence/frame_merge.h"
#include "core/sequence/name_order.h"
#include "sequence_fixture.h"

namespace qm::testing {

class NumericOrder : public NameOrder {
 public:
  bool Less(const std::string& a, const std::string& b) const override {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
      if (std::isdigit(static_cast<unsigned char>(a[i])) &&
          std::isdigit(static_cast<unsigned char>(b[j]))) {
        std::size_t ei = i, ej = j;
        while (ei < a.size() && std::isdigit(static_cast<unsigned char>(a[ei]))) ++ei;
        while (ej < b.size() && std::isdigit(static_cast<unsigned char>(b[ej]))) ++ej;
        const unsigned long long x = std::stoull(a.substr(i, ei - i));
        const unsigned long long y = std::stoull(b.substr(j, ej - j));
        if (x != y) return x < y;
        i = ei;
        j = ej;
      } else {
        if (a[i] != b[j]) return a[i] < b[j];
        ++i;
        ++j;
      }
    }
    return a.size() - i < b.size() - j;
  }
  bool ComparesNumbers() const override { return true; }
};

inline FrameGrid FrameOf(const std::string& path, const GridSpec& spec) {
  FrameGrid frame;
  frame.path = path;
  frame.file = ReadGridBuffer(DisplayName(path), GridText(spec));
  return frame;
}

}  // namespace qm::testing
