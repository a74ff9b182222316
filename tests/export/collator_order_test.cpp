// The frame order the viewer and the export share: the locale's collation,
// case ignored, numbers compared as numbers, every tie broken the same way.
#include "qtsupport/collator_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace qm::test {
namespace {

// One list of names in its expected order; `what` labels the case in a failure message.
struct OrderCase {
  const char* what;
  std::vector<std::string> sorted;
};

// Each case is sorted from two different starting orders, and both must end in the listed one.
TEST(CollatorOrder, SortsStepNumbersAsNumbers) {
  const std::vector<OrderCase> cases = {
      {"unpadded seconds", {"h_3600.asc", "h_7200.asc", "h_10800.asc", "h_86400.asc"}},
      {"LISFLOOD-FP steps", {"res-0.wd", "res-9.wd", "res-9999.wd", "res-10000.wd"}},
      {"case ignored", {"Depth-2.asc", "depth-3.asc", "DEPTH-10.asc"}},
      {"zero-padded still in order", {"h-0002.asc", "h-0010.asc", "h-0100.asc"}},
      {"folders first, then names", {"/run/a/h-9.asc", "/run/a/h-10.asc", "/run/b/h-1.asc"}},
      {"equal numbers: the text order", {"h-010.asc", "h-10.asc"}},
      {"equal but for case: every time the same", {"H-1.asc", "h-1.asc"}},
  };
  const CollatorOrder order;
  const auto less = [&](const std::string& a, const std::string& b) { return order.Less(a, b); };
  for (const OrderCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> names = c.sorted;
    // Reversed first, so that a comparison calling every pair equal fails: stable_sort would leave
    // the reversed names as they are.
    std::reverse(names.begin(), names.end());
    std::stable_sort(names.begin(), names.end(), less);
    EXPECT_EQ(names, c.sorted);
    // A second starting order, with the first name moved to the end: {a, b, c} becomes {b, c, a}.
    std::rotate(names.begin(), names.begin() + 1, names.end());
    std::stable_sort(names.begin(), names.end(), less);
    EXPECT_EQ(names, c.sorted);
  }
}

}  // namespace
}  // namespace qm::test
