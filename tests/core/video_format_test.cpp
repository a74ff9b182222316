// What ffmpeg is asked for each clip, and the encoder process it runs in.
#include "core/video/video_format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/video/encoder_process.h"

namespace qm {
namespace {

TEST(VideoFormat, FollowsTheExtensionInAnyCase) {
  const struct {
    const char* path;
    std::optional<VideoFormat> format;
  } cases[] = {
      {"a.mp4", VideoFormat::Mp4},    {"/x/Run 1.MP4", VideoFormat::Mp4},
      {"b.webm", VideoFormat::WebM},  {"c.Gif", VideoFormat::Gif},
      {"clip.avi", std::nullopt},     {"mp4", std::nullopt},
      {"out.mp4/clip", std::nullopt},  // a folder's dot is not the file's
      {"clip.mp4.txt", std::nullopt},
  };
  // Only the part after the last dot of the file name decides, so a bare "mp4" without a dot has
  // no format.
  for (const auto& c : cases) EXPECT_EQ(VideoFormatOfPath(c.path), c.format) << c.path;
}

TEST(VideoFormat, OddSidesArePaddedWhereTheCodecNeedsItAndSaidSo) {
  // Each odd side grows by one pixel and an even side stays: 301 x 201 becomes 302 x 202, but 300
  // x 201 becomes 300 x 202.
  EXPECT_EQ(EncodedSize(VideoFormat::Mp4, {301, 201}), (PixelSize{302, 202}));
  EXPECT_EQ(EncodedSize(VideoFormat::WebM, {300, 201}), (PixelSize{300, 202}));
  EXPECT_EQ(EncodedSize(VideoFormat::Gif, {301, 201}), (PixelSize{301, 201}));
  EXPECT_EQ(PaddingNote(VideoFormat::Mp4, {300, 200}), "");
  EXPECT_EQ(PaddingNote(VideoFormat::Gif, {301, 201}), "");
  EXPECT_EQ(PaddingNote(VideoFormat::Mp4, {301, 201}),
            "MP4 needs even sides: 301 x 201 padded to 302 x 202 (one black column on the right "
            "and one black row at the bottom)");
}

TEST(VideoFormat, EveryFileIsPassedAsAFileWhateverItsName) {
  // A name that starts with "-" would be an option, one with ":" a protocol.
  const EncoderJob job{VideoFormat::Gif, {4, 2}, 10, "-rf:x.gif", "-p:q.png"};
  for (int32_t pass = 0; pass < EncoderPasses(job.format); ++pass) {
    const std::vector<std::string> args = EncoderArguments(job, pass);
    for (const std::string& a : args) {
      // An argument that contains the path must be exactly the path behind "file:". Searching for
      // "-p:" and not "-p" keeps options such as -pix_fmt from matching.
      EXPECT_TRUE(a.find("-rf") == std::string::npos || a == "file:-rf:x.gif") << a;
      EXPECT_TRUE(a.find("-p:") == std::string::npos || a == "file:-p:q.png") << a;
    }
    EXPECT_EQ(std::count(args.begin(), args.end(), "-"), 1) << "frames come on standard input";
  }
}

TEST(EncoderProcess, FindsProgramsOnThePathGiven) {
  // The folders are tried in the order given, and one that does not exist is passed over.
  EXPECT_EQ(FindOnPath("sh", "/no/such:/bin"), std::optional<std::string>("/bin/sh"));
  EXPECT_EQ(FindOnPath("no-such-program-here", "/bin:/usr/bin"), std::nullopt);
  EXPECT_EQ(FindOnPath("sh", ""), std::nullopt) << "an empty PATH is the current folder";
}

TEST(EncoderProcess, AFailureKeepsItsLastLinesAndAStoppedReaderEndsTheWrites) {
  // The shell writes eight lines to standard error and exits with 3 without touching its standard
  // input.
  EncoderProcess p("/bin/sh",
                   {"-c", "for i in 1 2 3 4 5 6 7 8; do echo line $i >&2; done; exit 3"});
  // A frame of 1 MiB is larger than a pipe's usual buffer, so a write cannot complete unread and
  // has to notice that the reader is gone. The loop allows eight attempts and stops at the first
  // refusal.
  const std::vector<uint8_t> frame(1 << 20, 7);
  bool accepted = true;
  for (int i = 0; i < 8 && accepted; ++i) accepted = p.Write(frame.data(), frame.size());
  EXPECT_FALSE(accepted) << "nobody reads: the write fails instead of ending the process";
  EXPECT_FALSE(p.Finish());
  // The tail holds the newest lines in their original order, without a final line break.
  EXPECT_EQ(p.ErrorTail(3), "line 6\nline 7\nline 8");
}

TEST(EncoderProcess, SucceedsWhenTheEncoderDoes) {
  // cat reads until its input ends, so Finish has to close the pipe before it waits for the exit
  // status.
  EncoderProcess p("/bin/sh", {"-c", "cat > /dev/null"});
  const uint8_t bytes[3] = {1, 2, 3};
  EXPECT_TRUE(p.Write(bytes, sizeof bytes));
  EXPECT_TRUE(p.Finish());
  EXPECT_EQ(p.ErrorTail(), "");
}

}  // namespace
}  // namespace qm
