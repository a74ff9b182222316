// The frame order the viewer and the export share: the step's value where
// the names of a run share a pattern around it, else the locale's collation,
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

TEST(CollatorOrder, SortsStepNumbersAsNumbers) {
  const std::vector<OrderCase> cases = {
      {"unpadded seconds", {"h_3600.asc", "h_7200.asc", "h_10800.asc", "h_86400.asc"}},
      {"LISFLOOD-FP steps", {"res-0.wd", "res-9.wd", "res-9999.wd", "res-10000.wd"}},
      {"case ignored", {"Depth-2.asc", "depth-3.asc", "DEPTH-10.asc"}},
      {"zero-padded still in order", {"h-0002.asc", "h-0010.asc", "h-0100.asc"}},
      {"folders first, then names", {"/run/a/h-9.asc", "/run/a/h-10.asc", "/run/b/h-1.asc"}},
      {"equal numbers: the text order", {"h-010.asc", "h-10.asc"}},
      {"equal but for case: every time the same", {"H-1.asc", "h-1.asc"}},
      {"decimal steps as printf's %g writes them",
       {"h-0.asc", "h-0.25.asc", "h-0.5.asc", "h-0.75.asc", "h-1.asc", "h-1.25.asc", "h-2.5.asc",
        "h-10.asc", "h-999999.asc", "h-1e+06.asc", "h-1.5e+06.asc", "h-1E+07.asc"}},
      {"decimal steps inside the name", {"/r/t0.5_h.asc", "/r/t0.75_h.asc", "/r/t2_h.asc"}},
      {"equal steps: the collation", {"h-0.5.asc", "h-0.50.asc", "h-5e-1.asc"}},
      // One name outside the pattern: the collation for all, as before.
      {"a name without a step", {"h-0.5.asc", "h-0.25.asc", "h-max.asc"}},
      {"steps in different folders", {"/a/h-0.5.asc", "/b/h-0.25.asc"}},
  };
  const CollatorOrder collation;
  for (const OrderCase& c : cases) {
    SCOPED_TRACE(c.what);
    const StepOrder order(c.sorted, collation);
    const auto less = [&](const std::string& a, const std::string& b) { return order.Less(a, b); };
    std::vector<std::string> names = c.sorted;
    std::reverse(names.begin(), names.end());
    std::stable_sort(names.begin(), names.end(), less);
    EXPECT_EQ(names, c.sorted);
    std::rotate(names.begin(), names.begin() + 1, names.end());
    std::stable_sort(names.begin(), names.end(), less);
    EXPECT_EQ(names, c.sorted);
  }
}

}  // namespace
}  // namespace qm::test
