// The export draws the quantity asked for, with its own range line.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/render/frame_picture.h"
#include "core/sequence/quantity_picture.h"
#include "export_fixture.h"

namespace qm::test {
namespace {

namespace fs = std::filesystem;

void WriteGrid(const fs::path& path, const std::vector<float>& cells) {
  std::ofstream out(path);
  out << "ncols 3\nnrows 2\nxllcorner 0\nyllcorner 0\ncellsize 10\nNODATA_value -9999\n";
  for (std::size_t i = 0; i < cells.size(); ++i) out << cells[i] << (i % 3 == 2 ? "\n" : " ");
}

class QuantityExport : public ExportTest {
 protected:
  // Two LISFLOOD-FP frames, each with its .Vx and .Vy beside it.
  std::vector<std::string> Lisflood() const {
    std::vector<std::string> frames;
    for (int k = 1; k <= 2; ++k) {
      const fs::path base = dir_ / ("res-000" + std::to_string(k));
      const float f = static_cast<float>(k);
      WriteGrid(base.string() + ".wd", {0.0f, 0.5f * f, 1.0f, 2.0f, -9999.0f, 0.3f});
      WriteGrid(base.string() + ".Vx", {0.0f, 0.3f, -1.0f * f, 0.5f, 0.1f, 0.0f});
      WriteGrid(base.string() + ".Vy", {0.0f, 0.4f, 0.0f, -1.2f, 0.1f, 0.2f * f});
      frames.push_back(base.string() + ".wd");
    }
    return frames;
  }
};

TEST_F(QuantityExport, DrawsTheQuantityAskedForOverItsOwnRange) {
  const std::vector<std::string> frames = Lisflood();
  const Workspace viewer = LoadLikeTheViewer(std::nullopt, frames);
  for (Quantity q : {Quantity::Depth, Quantity::VelocityX, Quantity::Speed}) {
    const fs::path out = dir_ / ("png-" + std::string(QuantityName(q)));
    std::vector<std::string> args = {"--quantity", std::string(QuantityName(q)), "--out",
                                     out.string()};
    args.insert(args.end(), frames.begin(), frames.end());
    const ProgramResult r = Export(args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, QuantityRangeText(viewer, q) + "\n");
    for (int k = 0; k < 2; ++k)
      ExpectPngShows(out / PngName(k), ColourPicture(QuantityPicture(viewer, q, k)));
  }
  // Depth stays the default, and its line is the viewer's H range.
  std::vector<std::string> args = frames;
  const ProgramResult r = Export(args);
  EXPECT_EQ(r.out, viewer.HRangeText() + "\n");
  EXPECT_EQ(QuantityRangeText(viewer, Quantity::Speed).rfind("Speed Range: ", 0), 0u);
}

TEST_F(QuantityExport, RefusesAQuantityTheFramesDoNotHold) {
  const std::vector<std::string> frames = Lisflood();
  std::vector<std::string> args = {"--quantity", "level", "--out", (dir_ / "png").string()};
  args.insert(args.end(), frames.begin(), frames.end());
  const ProgramResult r = Export(args);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("the frames hold no level (they hold depth, vx, vy, speed)"),
            std::string::npos)
      << r.err;
  EXPECT_FALSE(fs::exists(dir_ / "png"));

  const ProgramResult unknown = Export({"--quantity", "hazard", frames[0]});
  EXPECT_EQ(unknown.status, 2);
  EXPECT_NE(unknown.err.find("--quantity needs depth, level, vx, vy or speed, not 'hazard'"),
            std::string::npos)
      << unknown.err;
}

}  // namespace
}  // namespace qm::test
