// quillmere-export --video end to end: what ffprobe and a decoder see in each
// format, and the refusals that leave no file behind.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "clip_probe.h"
#include "export_fixture.h"

namespace qm::test {
namespace {

namespace fs = std::filesystem;

constexpr int kFirst = 12;  // four frames of the sample, where the flood is spreading
constexpr int kFrames = 4;

std::vector<std::string> SampleArgs() {
  std::vector<std::string> args = {"--dem", (SampleFolder() / "dem.asc").string()};
  for (int i = kFirst; i < kFirst + kFrames; ++i) args.push_back(SampleFrame(i));
  return args;
}

struct FormatCase {
  const char* name;
  const char* extension;
  const char* codec;
  double minPsnrAtScale2;
};

class ClipFormats : public ExportTest, public ::testing::WithParamInterface<FormatCase> {
 protected:
  // Exports the four frames as PNGs and as a clip; returns the clip's frames
  // and the PSNR of each against its PNG enlarged by blocks.
  std::vector<double> ExportAndCompare(int scale, const std::string& fps, ClipInfo& info) {
    const fs::path clip = dir_ / (std::string("clip.") + GetParam().extension);
    std::vector<std::string> args = {"--out",   (dir_ / "png").string(), "--video", clip.string(),
                                     "--scale", std::to_string(scale),   "--fps",   fps};
    const std::vector<std::string> sample = SampleArgs();
    args.insert(args.end(), sample.begin(), sample.end());
    const ProgramResult r = Export(args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "") << "the sample's sides are even: no padding";
    info = ProbeClip(clip, dir_ / "probe");
    std::vector<double> psnr;
    const std::vector<Rgb> frames = DecodeClip(clip, info, dir_ / "decode");
    EXPECT_EQ(frames.size(), static_cast<std::size_t>(kFrames));
    for (std::size_t i = 0; i < frames.size(); ++i) {
      const Rgb want = Enlarged(ReadPng(dir_ / "png" / PngName(static_cast<int>(i))), scale);
      psnr.push_back(Psnr(frames[i], want));
    }
    return psnr;
  }
};

TEST_P(ClipFormats, PlayTheSampleAtItsSizeRateAndColours) {
  ClipInfo info;
  const std::vector<double> psnr = ExportAndCompare(2, "20", info);
  EXPECT_EQ(info.codec, GetParam().codec);
  EXPECT_EQ(info.frames, kFrames);
  EXPECT_EQ(info.width, 600);
  EXPECT_EQ(info.height, 400);
  EXPECT_EQ(info.rate, "20/1");
  for (std::size_t i = 0; i < psnr.size(); ++i) {
    std::cout << GetParam().name << " at scale 2, frame " << i << ": PSNR " << psnr[i] << " dB\n";
    EXPECT_GT(psnr[i], GetParam().minPsnrAtScale2) << "frame " << i;
  }
}

// yuv420p's shared chroma: at one pixel a cell, colour bleeds across the
// edges of single cells. Reported, and bounded loosely.
class ClipFormatsAtScaleOne : public ClipFormats {};

TEST_P(ClipFormatsAtScaleOne, BlurSingleCellsByTheirSharedChroma) {
  ClipInfo info;
  const std::vector<double> psnr = ExportAndCompare(1, "10", info);
  EXPECT_EQ(info.width, 300);
  EXPECT_EQ(info.rate, "10/1");
  for (std::size_t i = 0; i < psnr.size(); ++i) {
    std::cout << GetParam().name << " at scale 1, frame " << i << ": PSNR " << psnr[i] << " dB\n";
    EXPECT_GT(psnr[i], 24.0) << "frame " << i;
  }
}

// The GIF's palette is made from the sample's frames, which hold more than
// 256 colours: near the PNG, not equal to it.
INSTANTIATE_TEST_SUITE_P(Sample, ClipFormats,
                         ::testing::Values(FormatCase{"MP4", "mp4", "h264", 35.0},
                                           FormatCase{"WebM", "webm", "vp9", 35.0},
                                           FormatCase{"GIF", "gif", "gif", 40.0}),
                         [](const auto& param) { return std::string(param.param.name); });
INSTANTIATE_TEST_SUITE_P(Sample, ClipFormatsAtScaleOne,
                         ::testing::Values(FormatCase{"MP4", "mp4", "h264", 0.0},
                                           FormatCase{"WebM", "webm", "vp9", 0.0}),
                         [](const auto& param) { return std::string(param.param.name); });

// ---- Small fixtures: few colours, odd sides ----

using ClipSmallFrames = ExportTest;

std::vector<std::string> FixtureArgs() {
  return {"--dem", Fixture("dem.asc"), Fixture("flood-1.asc"), Fixture("Flood_2.asc"),
          Fixture("flood-10.asc")};
}

TEST_F(ClipSmallFrames, GifHoldsEveryColourExactlyWhenThereAreFew) {
  const fs::path clip = dir_ / "small.gif";
  std::vector<std::string> args = {
      "--out", (dir_ / "png").string(), "--video", clip.string(), "--scale", "3"};
  const std::vector<std::string> inputs = FixtureArgs();
  args.insert(args.end(), inputs.begin(), inputs.end());
  const ProgramResult r = Export(args);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "") << "a GIF takes odd sides as they are";
  const ClipInfo info = ProbeClip(clip, dir_ / "probe");
  EXPECT_EQ(info.width, 12);
  EXPECT_EQ(info.height, 9);
  const std::vector<Rgb> frames = DecodeClip(clip, info, dir_ / "decode");
  ASSERT_EQ(frames.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(LargestDifference(frames[static_cast<std::size_t>(i)],
                                Enlarged(ReadPng(dir_ / "png" / PngName(i)), 3)),
              0)
        << "frame " << i;
  }
}

TEST_F(ClipSmallFrames, OddSidesArePaddedToEvenAndSaidSo) {
  for (const char* extension : {"mp4", "webm"}) {
    SCOPED_TRACE(extension);
    const fs::path clip = dir_ / (std::string("odd.") + extension);
    std::vector<std::string> args = {"--video", clip.string(), "--scale", "3"};
    const std::vector<std::string> inputs = FixtureArgs();
    args.insert(args.end(), inputs.begin(), inputs.end());
    const ProgramResult r = Export(args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("12 x 9 padded to 12 x 10 (one black row at the bottom)"),
              std::string::npos)
        << r.err;
    const ClipInfo info = ProbeClip(clip, dir_ / "probe");
    EXPECT_EQ(info.width, 12);
    EXPECT_EQ(info.height, 10);
    EXPECT_EQ(info.frames, 3);
  }
}

// ---- Big grids: a default clip that plays everywhere ----

using ClipPlayable = ExportTest;

// A frame of cols x rows cells whose depth steps with the column.
std::string WriteSteppedFrame(const fs::path& dir, int cols, int rows) {
  const fs::path path = dir / ("h-" + std::to_string(cols) + "x" + std::to_string(rows) + ".asc");
  std::ofstream out(path);
  out << "ncols " << cols << "\nnrows " << rows
      << "\nxllcorner 0\nyllcorner 0\ncellsize 1\nNODATA_value -9999\n";
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) out << (c % 200) * 0.01 << ' ';
    out << '\n';
  }
  return path.string();
}

TEST_F(ClipPlayable, TheDefaultScaleOfABigGridGivesWayAndSaysSo) {
  const std::string frame = WriteSteppedFrame(dir_, 2000, 2000);
  const fs::path clip = dir_ / "big.mp4";
  ProgramResult r = Export({"--video", clip.string(), "--legend", frame});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("big.mp4: made at 1 pixel a cell, "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("to play everywhere (at 2 pixels a cell it would be "), std::string::npos)
      << r.err;
  ClipInfo info = ProbeClip(clip, dir_ / "probe");
  EXPECT_LE(info.width, 3840);
  EXPECT_LE(info.height, 2160);
  EXPECT_EQ(info.height, 2000);

  // A scale asked for is kept, with a warning.
  const std::string wide = WriteSteppedFrame(dir_, 2000, 4);
  r = Export({"--video", clip.string(), "--scale", "2", wide});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("big.mp4: 4000 x 8 is more than the 3840 x 2160 that plays everywhere"),
            std::string::npos)
      << r.err;
  info = ProbeClip(clip, dir_ / "probe");
  EXPECT_EQ(info.width, 4000);
}

// Below one pixel a cell, each pixel shows the north-west cell of its block,
// as the viewer's zoom does.
TEST_F(ClipPlayable, BelowOnePixelACellEachPixelShowsOneCell) {
  const std::string frame = WriteSteppedFrame(dir_, 9000, 8);
  const fs::path clip = dir_ / "wide.gif";
  const ProgramResult r = Export({"--video", clip.string(), frame});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("wide.gif: made at 1/4 pixel a cell, 2250 x 2"), std::string::npos) << r.err;
  const ClipInfo info = ProbeClip(clip, dir_ / "probe");
  ASSERT_EQ(info.width, 2250);
  ASSERT_EQ(info.height, 2);
  const std::vector<Rgb> frames = DecodeClip(clip, info, dir_ / "decode");
  ASSERT_EQ(frames.size(), 1u);
  const Workspace viewer = LoadLikeTheViewer(std::nullopt, {frame});
  const FrameImage cells = ReferencePicture(viewer, viewer.PictureOf(0).h.get(), -9999.0f);
  int wrong = 0;
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 2250; ++x) {
      const uint32_t want = cells.Row(y * 4)[x * 4];
      const uint32_t got = static_cast<uint32_t>(frames[0].At(x, y, 0)) << 16 |
                           static_cast<uint32_t>(frames[0].At(x, y, 1)) << 8 |
                           frames[0].At(x, y, 2);
      if (got != want && wrong++ < 5) ADD_FAILURE() << "pixel " << x << "," << y;
    }
  }
}

// ---- What is burnt in: the legend beside the frame, the label on it ----

using ClipBurntIn = ExportTest;

// The part of `picture` in [x0, x1) x [y0, y1).
Rgb Part(const Rgb& picture, int x0, int y0, int x1, int y1) {
  Rgb out{x1 - x0, y1 - y0, {}};
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      for (int c = 0; c < 3; ++c) out.bytes.push_back(picture.At(x, y, c));
    }
  }
  return out;
}

TEST_F(ClipBurntIn, LegendBesideTheFrameAndLabelInItsCorner) {
  const fs::path clip = dir_ / "report.gif";
  const ProgramResult r =
      Export({"--dem", (SampleFolder() / "dem.asc").string(), "--out", (dir_ / "png").string(),
              "--video", clip.string(), "--scale", "2", "--legend", "--label-format", "{file}",
              SampleFrame(20), SampleFrame(21)});
  ASSERT_EQ(r.status, 0) << r.err;
  const ClipInfo info = ProbeClip(clip, dir_ / "probe");
  EXPECT_GT(info.width, 600 + 40) << "the legend is beside the frame";
  EXPECT_EQ(info.height, 400) << "and as tall as it";
  const std::vector<Rgb> frames = DecodeClip(clip, info, dir_ / "decode");
  ASSERT_EQ(frames.size(), 2u);
  const Rgb png = Enlarged(ReadPng(dir_ / "png" / PngName(0)), 2);
  // Below the label the frame is the PNG; the label's corner is not.
  EXPECT_GT(Psnr(Part(frames[0], 0, 100, 600, 400), Part(png, 0, 100, 600, 400)), 40.0);
  EXPECT_LT(Psnr(Part(frames[0], 0, 0, 100, 20), Part(png, 0, 0, 100, 20)), 25.0);
  // The legend's white background, and its bar from red (top) to blue.
  const Rgb legend = Part(frames[0], 600, 0, info.width, 400);
  int white = 0;
  for (int y = 0; y < legend.height; ++y) {
    for (int x = 0; x < legend.width; ++x) {
      white += legend.At(x, y, 0) > 240 && legend.At(x, y, 1) > 240 && legend.At(x, y, 2) > 240;
    }
  }
  EXPECT_GT(white, legend.width * legend.height / 3);
}

// ---- Refusals and failures: the message, exit 1, and no clip ----

class ClipErrors : public ExportTest {
 protected:
  // Runs the export of two sample frames into `clip`.
  ProgramResult ExportClip(const fs::path& clip, const std::vector<std::string>& env = {}) {
    return Export({"--video", clip.string(), SampleFrame(0), SampleFrame(1)}, env);
  }
  // A folder of programs that holds `ffmpeg` only when `script` is given.
  std::string ProgramsFolder(const std::string& script = "") {
    const fs::path bin = dir_ / "bin";
    fs::create_directories(bin);
    if (!script.empty()) {
      std::ofstream(bin / "ffmpeg") << script;
      fs::permissions(bin / "ffmpeg", fs::perms::owner_all);
    }
    return bin.string();
  }
};

// Also a name of 245 bytes, near the 255 a file name may have, with a
// two-byte character where the hidden partial name is cut.
TEST_F(ClipErrors, AnyPathWorksSpacesNonAsciiAndLongNamesIncluded) {
  const fs::path in = dir_ / "Modell ä ö" / "run 1 (final)";
  fs::create_directories(in);
  fs::copy_file(SampleFrame(0), in / "Tiefe 0 é.asc");
  fs::copy_file(SampleFrame(1), in / "Tiefe 1 é.asc");
  const std::string names[] = {"-Flut; rm -rf x 'ß' $(echo).mp4",
                               std::string(238, 't') + "é" + "x.mp4"};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const fs::path out = dir_ / "Ausgabe – Überflutung" / std::to_string(name.size());
    fs::create_directories(out);
    const fs::path clip = out / name;
    const ProgramResult r =
        Export({"--video", clip.string(), "--label", (in / "Tiefe 0 é.asc").string(),
                (in / "Tiefe 1 é.asc").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(FileNamesIn(out), std::vector<std::string>{name});
    EXPECT_EQ(ProbeClip(clip, dir_ / "probe").frames, 2);
  }
}

TEST_F(ClipErrors, WithoutFfmpegTheMessageNamesThePackageAndNothingIsWritten) {
  const fs::path out = dir_ / "out";
  fs::create_directories(out);
  const ProgramResult r = ExportClip(out / "clip.mp4", {"PATH=" + ProgramsFolder()});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("ffmpeg is not installed"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("Debian package ffmpeg"), std::string::npos) << r.err;
  EXPECT_EQ(r.out.find("Range"), std::string::npos) << "refused before anything else";
  EXPECT_EQ(FileNamesIn(out), std::vector<std::string>{});
}

TEST_F(ClipErrors, AFailingEncoderShowsItsLastLinesAndLeavesTheEarlierClip) {
  const fs::path out = dir_ / "out";
  fs::create_directories(out);
  std::ofstream(out / "clip.mp4") << "an earlier clip";
  // Reads a little of the first frame, then fails as an encoder does.
  const std::string script =
      "#!/bin/sh\n"
      "head -c 1000 > /dev/null\n"
      "echo 'a line from earlier' >&2\n"
      "echo 'Error initializing output stream 0:0 -- Error while opening encoder' >&2\n"
      "exit 1\n";
  const ProgramResult r =
      ExportClip(out / "clip.mp4", {"PATH=" + ProgramsFolder(script) + ":/usr/bin:/bin"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("a line from earlier\nError initializing output stream 0:0"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(FileNamesIn(out), std::vector<std::string>{"clip.mp4"}) << "no partial file";
  EXPECT_EQ(ReadFileBytes(out / "clip.mp4"), "an earlier clip");
}

TEST_F(ClipErrors, AnUnwritableFolderIsNamedAndNothingIsWritten) {
  // The superuser writes into any folder of a normal file system; sysfs
  // refuses it new files.
  fs::path out = "/sys";
  if (geteuid() != 0) {
    out = dir_ / "read-only";
    fs::create_directories(out);
    fs::permissions(out, fs::perms::owner_read | fs::perms::owner_exec);
  }
  const ProgramResult r = ExportClip(out / "clip.gif");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("cannot write a file in " + out.string()), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(out / "clip.gif"));
  if (geteuid() != 0) {
    EXPECT_EQ(FileNamesIn(out), std::vector<std::string>{});
    fs::permissions(out, fs::perms::owner_all);
  }
}

}  // namespace
}  // namespace qm::test
