// Every test binary keeps its settings and caches in folders of the build,
// also when it is run by hand rather than by ctest, whose environment says
// the same: a test must never write the user's own.
#include <cstdlib>

namespace {

const bool kHomesSet = [] {
  ::setenv("XDG_CACHE_HOME", QM_TEST_CACHE_HOME, 1);
  ::setenv("XDG_CONFIG_HOME", QM_TEST_CONFIG_HOME, 1);
  return true;
}();

}  // namespace
