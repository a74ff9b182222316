// gzip-compressed grids read as their text: same cells, same messages, and
// a bad stream named with its byte.
#include <gtest/gtest.h>
#include <zlib.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/asc/grid_reader.h"
#include "core/asc/gzip_input.h"
#include "core/follow/folder_follower.h"
#include "core/sequence/workspace.h"
#include "core/work/thread_pool.h"
#include "temp_folder.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

std::string Gzip(const std::string& text) {
  z_stream z{};
  EXPECT_EQ(Z_OK, deflateInit2(&z, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY));
  std::string out(deflateBound(&z, static_cast<uLong>(text.size())), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  z.avail_in = static_cast<uInt>(text.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(Z_STREAM_END, deflate(&z, Z_FINISH));
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// A grid whose text is several of the reader's pieces long.
std::string BigGridText(int cols, int rows) {
  std::ostringstream s;
  s << "ncols " << cols << "\nnrows " << rows
    << "\nxllcorner 500000\nyllcorner 4100000\ncellsize 5\nNODATA_value -9999\n";
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) s << (r * cols + c) % 977 * 0.125 << ' ';
    s << '\n';
  }
  return s.str();
}

class GzipGrid : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = qm::testing::MakeTempFolder("qm-gzip"); }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = (dir_ / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  static std::string ErrorOf(const std::string& path) {
    try {
      ReadGrid(path);
    } catch (const GridError& e) {
      return e.what();
    }
    return "";
  }

  fs::path dir_;
};

void ExpectSame(const GridFile& a, const GridFile& b) {
  EXPECT_EQ(a.header.Cols, b.header.Cols);
  EXPECT_EQ(a.header.Rows, b.header.Rows);
  EXPECT_EQ(a.header.XllCorner, b.header.XllCorner);
  EXPECT_EQ(a.header.YllCorner, b.header.YllCorner);
  EXPECT_EQ(a.header.CellSize, b.header.CellSize);
  EXPECT_EQ(a.header.NoData, b.header.NoData);
  ASSERT_EQ(a.grid.CellCount(), b.grid.CellCount());
  EXPECT_EQ(0, std::memcmp(a.grid.Data(), b.grid.Data(), a.grid.CellCount() * sizeof(float)));
}

TEST_F(GzipGrid, ReadsTheSameAsTheText) {
  ThreadPool pool(4);
  const std::string big = BigGridText(700, 500);  // a few MB: many pieces and windows
  const std::string small = BigGridText(3, 2);
  struct Case {
    const char* name;
    std::string text;
    std::string gz;
  };
  const Case cases[] = {
      {"small", small, Gzip(small)},
      {"big", big, Gzip(big)},
      // Two members one after the other, as `cat a.gz b.gz` makes them.
      {"members", big, Gzip(big.substr(0, 1000003)) + Gzip(big.substr(1000003))},
      {"an empty member first", small, Gzip("") + Gzip(small)},
      {"an empty member last", small, Gzip(small) + Gzip("")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string plain = Write(std::string(c.name) + ".asc", c.text);
    const std::string gz = Write(std::string(c.name) + ".asc.gz", c.gz);
    const GridFile expected = ReadGrid(plain);
    ExpectSame(expected, ReadGrid(gz));
    ExpectSame(expected, ReadGrid(gz, ReadOptions{&pool, nullptr, nullptr}));
    const GridHeader header = ReadGridHeader(gz);
    EXPECT_EQ(expected.header.Cols, header.Cols);
    EXPECT_EQ(c.text.size(), GridFileSize(gz));
  }
}

TEST_F(GzipGrid, FaultsGiveTheTextMessagesAndBadStreamsTheirByte) {
  const std::string good = BigGridText(4, 3);
  std::string badCell = good;
  badCell.replace(badCell.rfind("0.5"), 3, "1,5");
  const std::string gz = Gzip(BigGridText(300, 200));
  std::string corrupt = gz;
  for (std::size_t i = 2000; i < 2100; ++i) corrupt[i] = static_cast<char>(corrupt[i] ^ 0x5a);
  std::string noMagic = gz;
  noMagic[3] = static_cast<char>(0xff);  // reserved header flags in the 4th byte
  struct Case {
    const char* name;
    std::string bytes;
    std::string message;  // its start
  };
  const Case cases[] = {
      {"cell.asc.gz", Gzip(badCell), ""},  // filled below from the text's own message
      {"short.asc.gz", Gzip(good.substr(0, good.size() - 8)), "short.asc.gz: ends after"},
      {"empty.asc.gz", Gzip(""), "empty.asc.gz: the file is empty"},
      {"cut.asc.gz", gz.substr(0, gz.size() / 2),
       "cut.asc.gz: the compressed data is cut short at byte " + std::to_string(gz.size() / 2) +
           " of the file"},
      {"corrupt.asc.gz", corrupt, "corrupt.asc.gz: the compressed data is corrupt at byte "},
      {"flags.asc.gz", noMagic,
       "flags.asc.gz: the compressed data is corrupt at byte 4 of the file ("},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string expected = c.message;
    if (expected.empty()) {
      const std::string text = ErrorOf(Write("cell.asc", badCell));
      ASSERT_FALSE(text.empty());
      expected = "cell.asc.gz" + text.substr(std::string("cell.asc").size());
    }
    const std::string got = ErrorOf(Write(c.name, c.bytes));
    EXPECT_EQ(expected, got.substr(0, expected.size())) << got;
  }
}

// A stream that inflates a thousand times over: counting its text stops as
// soon as the load is cancelled, or as soon as it passes what could be held.
TEST_F(GzipGrid, ABombStopsAtCancelAndAtItsSize) {
  const std::string path =
      Write("bomb.asc.gz", Gzip(BigGridText(3, 2) + std::string(8 << 20, ' ')));
  const auto open = [&](uint64_t mostText) {
    GzipInput(std::make_unique<FileInput>(path, "bomb.asc.gz"), "bomb.asc.gz", mostText);
  };
  std::atomic<bool> cancel{true};
  {
    const CancelScope scope(&cancel);
    EXPECT_THROW(open(GzipTextBytesAtMost()), ReadCancelled);
  }
  try {
    open(1 << 20);
    ADD_FAILURE() << "not refused";
  } catch (const GridError& e) {
    EXPECT_EQ(std::string(e.what()).substr(0, 36), "bomb.asc.gz: inflates to more than 1")
        << e.what();
  }
}

// A gzip'd frame that a model is still writing waits; once whole and
// settled it joins like a text one.
TEST_F(GzipGrid, FollowedFramesJoinOnceTheirStreamIsWhole) {
  const auto frame = [](int value) {
    const std::string v = std::to_string(value);
    return "ncols 2\nnrows 2\nxllcorner 0\nyllcorner 0\ncellsize 1\n" + v + " " + v + "\n" + v +
           " " + v + "\n";
  };
  const std::vector<std::string> paths = {Write("h-0001.asc.gz", Gzip(frame(1))),
                                          Write("h-0002.asc.gz", Gzip(frame(2)))};
  Workspace seq;
  const AsciiCaseInsensitiveOrder order;
  seq.Open(paths, order);
  constexpr int64_t kSecond = 1'000'000'000;
  FolderFollower follower(paths, true, FollowTiming{}, 0);
  const std::string whole = Gzip(frame(3));
  Write("h-0003.asc.gz", whole.substr(0, whole.size() - 6));  // the trailer not yet written
  follower.Step(seq, order, nullptr, kSecond);
  EXPECT_TRUE(follower.Step(seq, order, nullptr, 2 * kSecond).merge.joined.empty());
  EXPECT_EQ(seq.FrameCount(), 2);
  Write("h-0003.asc.gz", whole);
  follower.Step(seq, order, nullptr, 3 * kSecond);
  const FollowStep step = follower.Step(seq, order, nullptr, 20 * kSecond);
  EXPECT_EQ(step.merge.joined, std::vector<std::string>{(dir_ / "h-0003.asc.gz").string()});
  ASSERT_EQ(seq.FrameCount(), 3);
  EXPECT_EQ(seq.PictureOf(2).h->At(1, 1), 3.0f);
}

}  // namespace
}  // namespace qm
