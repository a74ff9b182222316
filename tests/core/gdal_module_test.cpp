// The GDAL module loaded at run time: the build's own loads and reads, and a
// module that cannot be loaded is refused with the reason, which names it.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "core/sources/gdal_on_demand.h"
#include "sequence_fixture.h"

namespace qm {
namespace {

std::string Utm33() {
  std::ifstream in(QM_FIXTURES "/gdal/utm33.prj");
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(GdalModule, TheBuildsOwnLoadsAndReadsACoordinateSystem) {
  std::string why;
  const GridModule* module = LoadGridModule(GdalModulePath(), why);
  ASSERT_NE(module, nullptr) << why;
  const std::string wkt = Utm33();
  const auto utm = module->ReadCrs(wkt, "a.prj");
  EXPECT_EQ(utm->Name(), "EPSG:32633");
  EXPECT_TRUE(utm->SameAs(*ReadCoordinateSystem(wkt, "b.prj")));
  EXPECT_FALSE(utm->SameAs(*module->ReadCrs("+proj=utm +zone=32 +datum=WGS84", "c.prj")));
  EXPECT_THROW(module->ReadCrs("not a system", "d.prj"), GridError);
}

struct BrokenModule {
  const char* name;
  const char* text;  // null: no file
  const char* reason;
};

class GdalModuleRefused : public ::testing::TestWithParam<BrokenModule> {};

TEST_P(GdalModuleRefused, WithTheLoadersReason) {
  const BrokenModule& c = GetParam();
  const testing::TempDir dir;
  const std::string path = c.text ? dir.Write("quillmere-gdal.so", c.text) : dir.Path("none.so");
  std::string why;
  EXPECT_EQ(LoadGridModule(path, why), nullptr);
  EXPECT_NE(why.find("needs the GDAL module, which cannot be loaded: " + path), std::string::npos)
      << why;
  EXPECT_NE(why.find(c.reason), std::string::npos) << why;
}

INSTANTIATE_TEST_SUITE_P(
    Files, GdalModuleRefused,
    ::testing::Values(
        BrokenModule{"Missing", nullptr, "No such file"},
        BrokenModule{
            "NotALibrary",
            "A text file of more bytes than the header of a shared library has, so not one.\n",
            "invalid ELF header"}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace qm
