/*
 * Reads exported clips and PNGs back into plain RGB pictures and measures how far two pictures
 * differ. ProbeClip has to run before DecodeClip, because the raw video that ffmpeg returns
 * carries no frame size and is cut up by the probed width and height. ReadPng and Enlarged build
 * the expected picture, which Psnr or LargestDifference then compares with a decoded frame.
 */
#include "clip_probe.h"

#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "core/video/encoder_process.h"
#include "run_program.h"

namespace qm::test {

namespace fs = std::filesystem;

namespace {

std::string Tool(const std::string& name) {
  const std::optional<std::string> found = FindProgram(name);
  // ADD_FAILURE records the failure without returning, which a function with a result needs; the
  // bare name is then handed on.
  if (!found) ADD_FAILURE() << name << " is not installed";
  return found.value_or(name);
}

}  // namespace

ClipInfo ProbeClip(const fs::path& clip, const fs::path& scratch) {
  // With -count_frames ffprobe decodes the stream to count its frames, and so fills in
  // nb_read_frames. The chosen writer prints one key=value pair per line.
  const ProgramResult r =
      RunProgram(Tool("ffprobe"),
                 {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                  "stream=codec_name,width,height,r_frame_rate,nb_read_frames", "-of",
                  "default=noprint_wrappers=1", clip.string()},
                 scratch);
  EXPECT_EQ(r.status, 0) << r.err;
  ClipInfo info;
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = line.substr(0, eq);
    const std::string value = line.substr(eq + 1);
    if (key == "codec_name") info.codec = value;
    if (key == "width") info.width = std::atoi(value.c_str());
    if (key == "height") info.height = std::atoi(value.c_str());
    // The rate stays a fraction in text form, such as "20/1", so no rounding enters the
    // comparison.
    if (key == "r_frame_rate") info.rate = value;
    if (key == "nb_read_frames") info.frames = std::atoi(value.c_str());
  }
  return info;
}

std::vector<Rgb> DecodeClip(const fs::path& clip, const ClipInfo& info, const fs::path& scratch) {
  // Passthrough keeps ffmpeg from repeating or dropping frames to even out the rate, so the number
  // of pictures is that of the clip.
  const ProgramResult r =
      RunProgram(Tool("ffmpeg"),
                 {"-v", "error", "-i", clip.string(), "-fps_mode", "passthrough", "-f", "rawvideo",
                  "-pix_fmt", "rgb24", "pipe:1"},
                 scratch);
  EXPECT_EQ(r.status, 0) << r.err;
  const std::size_t frameBytes =
      3 * static_cast<std::size_t>(info.width) * static_cast<std::size_t>(info.height);
  std::vector<Rgb> frames;
  // A zero frame size would never advance, hence the first condition. An incomplete frame at the
  // end is dropped. At 600 x 400 each step is 720000 bytes.
  for (std::size_t at = 0; frameBytes > 0 && at + frameBytes <= r.out.size(); at += frameBytes) {
    Rgb f{info.width, info.height, {}};
    f.bytes.assign(r.out.begin() + static_cast<std::ptrdiff_t>(at),
                   r.out.begin() + static_cast<std::ptrdiff_t>(at + frameBytes));
    frames.push_back(std::move(f));
  }
  return frames;
}

Rgb ReadPng(const fs::path& png) {
  const QImage image =
      QImage(QString::fromStdString(png.string())).convertToFormat(QImage::Format_RGB888);
  EXPECT_FALSE(image.isNull()) << png;
  Rgb out{image.width(), image.height(), {}};
  for (int y = 0; y < image.height(); ++y) {
    const uchar* line = image.constScanLine(y);
    // QImage pads its rows to a multiple of four bytes, so only 3 * width are copied: a row 5
    // pixels wide has 15 bytes of colour in 16.
    out.bytes.insert(out.bytes.end(), line, line + 3 * image.width());
  }
  return out;
}

Rgb Enlarged(const Rgb& picture, int scale) {
  Rgb out{picture.width * scale, picture.height * scale, {}};
  out.bytes.reserve(3 * static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height));
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) {
      // Integer division repeats each source pixel as a block: at scale 3, output columns 3 to 5
      // read source column 1.
      for (int c = 0; c < 3; ++c) out.bytes.push_back(picture.At(x / scale, y / scale, c));
    }
  }
  return out;
}

// The loops follow the size of want, so got must be at least as large.
double Psnr(const Rgb& got, const Rgb& want) {
  double squares = 0.0;
  for (int y = 0; y < want.height; ++y) {
    for (int x = 0; x < want.width; ++x) {
      for (int c = 0; c < 3; ++c) {
        const double d = static_cast<double>(got.At(x, y, c)) - want.At(x, y, c);
        squares += d * d;
      }
    }
  }
  const double mse = squares / (3.0 * want.width * want.height);
  // Equal pictures would divide by zero, so they score a fixed 99 dB. An error of 1 in each
  // channel gives a mean square of 1, about 48.1 dB.
  return mse == 0.0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

// Reports the worst single channel, so one wrong pixel that an average would hide still shows; 0
// means the compared area is identical.
int LargestDifference(const Rgb& got, const Rgb& want) {
  int largest = 0;
  for (int y = 0; y < want.height; ++y) {
    for (int x = 0; x < want.width; ++x) {
      for (int c = 0; c < 3; ++c)
        largest = std::max(largest, std::abs(got.At(x, y, c) - want.At(x, y, c)));
    }
  }
  return largest;
}

}  // namespace qm::test
