// Shared by the export tests: where the programs and fixtures are, a fresh
// folder per test, and a colouring of their own to compare PNGs with.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/sequence/workspace.h"
#include "run_program.h"

namespace qm::test {

struct ExportTestPaths {
  std::string exportProgram;
  std::string makeSample;
  std::filesystem::path fixtures;
  std::filesystem::path work;
};

// Set once by main from the command line.
ExportTestPaths& Paths();

std::string Fixture(const std::string& name);

// The frames and terrain loaded by the core directly, in the viewer's order:
// the terrain first, then the frames.
Workspace LoadLikeTheViewer(const std::optional<std::string>& dem,
                            const std::vector<std::string>& frames);

// The PNG is 8-bit RGB, the image's size, and every pixel is the image's word.
void ExpectPngShows(const std::filesystem::path& png, const FrameImage& image);
// The frame of H grid `h` (none: the terrain alone) over the sequence's
// ranges and terrain, coloured by the test's own reference rules.
FrameImage ReferencePicture(const Workspace& sequence, const Grid* h, std::optional<float> hNoData);
// The reference ramp's step of `x` over lo..hi: 0 to 255.
int ReferenceIndex(float x, float lo, float hi);
// The PNG of frame `index` (from 0): frame-0001.png for the first.
std::string PngName(int index);
// frame-0001.png ... for every frame, or terrain.png for the terrain-only view,
// each as ReferencePicture colours it.
void ExpectPngsShow(const std::filesystem::path& dir, const Workspace& sequence);
// A map of frame counts (arrival, duration): cells from lo to hi on the
// violet-to-yellow ramp, every other cell the reference terrain.
void ExpectCountMapShows(const std::filesystem::path& png, const Workspace& sequence,
                         const Grid& counts, float lo, float hi);
// The bundled sample (make-sample's dem.asc, h-0000.asc ...), made once.
const std::filesystem::path& SampleFolder();
// Its frame file `index`.
std::string SampleFrame(int index);

// The names of the files in `dir`, sorted.
std::vector<std::string> FileNamesIn(const std::filesystem::path& dir);

class ExportTest : public ::testing::Test {
 protected:
  void SetUp() override;
  ProgramResult Export(const std::vector<std::string>& args,
                       const std::vector<std::string>& env = {}) const;
  std::filesystem::path dir_;  // empty at the start of each test
};

}  // namespace qm::test
