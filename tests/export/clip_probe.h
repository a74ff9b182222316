// Reading clips back in the tests: ffprobe for what a player sees, ffmpeg to
// decode the frames, and the PNG export as the picture they should show.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace qm::test {

struct ClipInfo {
  std::string codec;
  int width = 0;
  int height = 0;
  std::string rate;  // "10/1"
  int frames = 0;    // counted by decoding
};

// The first video stream of `clip`, as ffprobe reports it.
ClipInfo ProbeClip(const std::filesystem::path& clip, const std::filesystem::path& scratch);

// A picture as tight rows of RGB bytes.
struct Rgb {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> bytes;
  uint8_t At(int x, int y, int channel) const {
    return bytes[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)) *
                     3 +
                 static_cast<std::size_t>(channel)];
  }
};

// Every frame of `clip`, decoded by ffmpeg to RGB.
std::vector<Rgb> DecodeClip(const std::filesystem::path& clip, const ClipInfo& info,
                            const std::filesystem::path& scratch);
Rgb ReadPng(const std::filesystem::path& png);
// Each pixel a block of scale x scale.
Rgb Enlarged(const Rgb& picture, int scale);

// Over the area of `want` (the clip's frame may be larger, padded).
double Psnr(const Rgb& got, const Rgb& want);
int LargestDifference(const Rgb& got, const Rgb& want);

}  // namespace qm::test
