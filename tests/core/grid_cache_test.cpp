// The cache folder cannot be turned against its user: only a folder and
// copies of the user's own are used, trimming removes only copies, a
// damaged or cut copy is never served, and the copies leave the disk room.
#include "core/store/grid_cache.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "cache_room.h"
#include "core/sequence/workspace.h"
#include "sequence_fixture.h"

namespace qm {
namespace {

namespace fs = std::filesystem;
using testing::GridSpec;
using testing::Ramp;
using testing::Snap;
using testing::TempDir;

const CacheKey kKey{
    "/data/h.asc", 0,
    FileIdentity{.device = 40, .inode = 30, .size = 10, .modifiedNs = 20, .changedNs = 50}};
constexpr std::size_t kHead = 4096;

Grid Cells(int32_t cols, int32_t rows, float first = 0.0f) {
  Grid g(cols, rows);
  for (std::size_t i = 0; i < g.CellCount(); ++i) g.Data()[i] = first + static_cast<float>(i);
  return g;
}

constexpr float kRangeMax = 1234.5f;

CachedFacts Facts(const Grid& g) {
  return CachedFacts{GridHeader{g.Cols(), g.Rows()}, ValueRange{0.0f, kRangeMax}, WetExtent()};
}

// Where the head holds the range's maximum.
std::size_t RangeMaxAt(const fs::path& copy) {
  std::ifstream in(copy, std::ios::binary);
  std::string head(kHead, '\0');
  in.read(head.data(), kHead);
  char value[sizeof kRangeMax];
  std::memcpy(value, &kRangeMax, sizeof value);
  const std::size_t at = head.find(std::string(value, sizeof value));
  EXPECT_NE(at, std::string::npos);
  return at == std::string::npos ? 0 : at;
}

std::vector<std::string> NamesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const fs::directory_entry& e : fs::directory_iterator(folder))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The one copy in `folder`.
fs::path OnlyCopy(const std::string& folder) {
  std::vector<fs::path> copies;
  for (const fs::directory_entry& e : fs::directory_iterator(folder))
    if (e.path().extension() == ".qmg") copies.push_back(e.path());
  EXPECT_EQ(copies.size(), 1u);
  return copies.empty() ? fs::path() : copies[0];
}

void Poke(const fs::path& file, std::size_t offset, const std::function<void(char&)>& change) {
  std::fstream f(file, std::ios::binary | std::ios::in | std::ios::out);
  f.seekg(static_cast<std::streamoff>(offset));
  char c = 0;
  f.get(c);
  change(c);
  f.seekp(static_cast<std::streamoff>(offset));
  f.put(c);
}

TEST(GridCache, OnlyAFolderOfTheUsersOwnIsUsed) {
  struct Case {
    const char* what;
    std::function<bool(const TempDir& dir, const std::string& folder)> plant;  // false: skip
    const char* reason;
  };
  const std::vector<Case> cases = {
      {"a link planted as the folder",
       [](const TempDir& dir, const std::string& folder) {
         fs::create_directories(dir.Path("work"));
         fs::create_symlink(dir.Path("work"), folder);
         return true;
       },
       "it is a link"},
      {"a folder others may write in",
       [](const TempDir&, const std::string& folder) {
         fs::create_directories(folder);
         fs::permissions(folder, fs::perms::all);
         return true;
       },
       "other users may write in it"},
      {"a folder of another user",
       [](const TempDir&, const std::string& folder) {
         fs::create_directories(folder);
         return ::geteuid() == 0 && ::chown(folder.c_str(), 65534, 65534) == 0;
       },
       "it belongs to another user"},
      {"a file",
       [](const TempDir&, const std::string& folder) {
         std::ofstream(folder) << "x";
         return true;
       },
       "it is not a folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string folder = dir.Path("qm");
    if (!c.plant(dir, folder)) {
      std::cout << "skipped: " << c.what << " cannot be set up here (needs root)\n";
      continue;
    }
    GridCache cache(folder);
    EXPECT_FALSE(cache.Enabled());
    EXPECT_EQ(cache.Refusal(), "the cache folder " + folder + " is not used: " + c.reason +
                                   "; frames are read from their files");
    const Grid g = Cells(4, 3);
    EXPECT_FALSE(cache.Put(kKey, Facts(g), g));
    if (fs::is_directory(dir.Path("work"))) {
      EXPECT_TRUE(fs::is_empty(dir.Path("work")));
    }
  }

  TempDir dir;
  GridCache fresh(dir.Path("a/b/qm"));
  ASSERT_TRUE(fresh.Enabled());
  EXPECT_EQ(fresh.Refusal(), "");
  EXPECT_EQ(fs::status(dir.Path("a/b/qm")).permissions(), fs::perms::owner_all);
}

TEST(GridCache, ACopyOfAnotherUserIsNotUsed) {
  QM_SKIP_WHERE_NO_COPY_IS_WRITTEN();
  if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
  TempDir dir;
  GridCache cache(dir.Path("qm"));
  const Grid g = Cells(4, 3);
  ASSERT_TRUE(cache.Put(kKey, Facts(g), g));
  const fs::path copy = OnlyCopy(dir.Path("qm"));
  ASSERT_EQ(::chown(copy.c_str(), 65534, 65534), 0);
  EXPECT_FALSE(cache.Find(kKey));
  EXPECT_FALSE(cache.Map(kKey));
  float cell = 0.0f;
  EXPECT_FALSE(cache.ReadCells(kKey, 0, 1, &cell));
  // A link to a copy of the user's own is no copy either.
  ASSERT_EQ(::chown(copy.c_str(), 0, 0), 0);
  fs::rename(copy, dir.Path("real"));
  fs::create_symlink(dir.Path("real"), copy);
  EXPECT_FALSE(cache.Find(kKey));
  EXPECT_FALSE(cache.Map(kKey));
}

TEST(GridCache, TrimmingRemovesOnlyItsOwnCopies) {
  QM_SKIP_WHERE_NO_COPY_IS_WRITTEN();
  TempDir dir;
  const std::string folder = dir.Path("qm");
  GridCache cache(folder, 1);  // every copy is beyond the cap
  const std::string outside = dir.Write("thesis.tex", "mine");
  fs::create_directories(folder);
  const auto plant = [&](const std::string& name, int secondsAgo) {
    const std::string path = folder + "/" + name;
    std::ofstream(path) << "x";
    fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::seconds(secondsAgo));
  };
  for (const char* name : {"tmp-draft.txt", "tmp-notes.md", "tmp-1-2-0123456789abcdef.qmg",
                           "notes.qmg", "0123456789abcdeg.qmg", "0123456789ABCDEF.qmg",
                           "0123456789abcdef.qmg.7-1.part.txt", "0123456789abcdef.qmg.x-1.part"})
    plant(name, 7200);
  plant("0123456789abcdef.qmg.99-3.part", 7200);  // ours, its writer long gone
  plant("0123456789abcdee.qmg.99-4.part", 10);    // ours, maybe still being written
  fs::create_symlink(outside, folder + "/fedcba9876543210.qmg");
  fs::create_directories(folder + "/0000000000000000.qmg");
  const Grid g = Cells(4, 3);
  ASSERT_TRUE(cache.Put(kKey, Facts(g), g));
  cache.Trim();
  EXPECT_EQ(NamesIn(folder),
            (std::vector<std::string>{
                "0000000000000000.qmg", "0123456789ABCDEF.qmg", "0123456789abcdee.qmg.99-4.part",
                "0123456789abcdef.qmg.7-1.part.txt", "0123456789abcdef.qmg.x-1.part",
                "0123456789abcdeg.qmg", "fedcba9876543210.qmg", "notes.qmg",
                "tmp-1-2-0123456789abcdef.qmg", "tmp-draft.txt", "tmp-notes.md"}));
  std::ifstream in(outside);
  std::string text;
  in >> text;
  EXPECT_EQ(text, "mine");
}

TEST(GridCache, ADamagedCopyIsDroppedNotServed) {
  QM_SKIP_WHERE_NO_COPY_IS_WRITTEN();
  struct Case {
    const char* what;
    std::function<void(const fs::path& copy)> damage;
    bool headHolds;  // the facts are still found, the cells are not
  };
  const std::vector<Case> cases = {
      {"a bit flipped in the cells",
       [](const fs::path& copy) { Poke(copy, kHead + 4000, [](char& c) { c ^= 0x10; }); }, true},
      {"a bit flipped in the last cell",
       [](const fs::path& copy) {
         Poke(copy, fs::file_size(copy) - 1, [](char& c) { c ^= 0x01; });
       },
       true},
      {"a flipped range value",
       [](const fs::path& copy) { Poke(copy, RangeMaxAt(copy) + 3, [](char& c) { c ^= 0x40; }); },
       false},
      {"cut short by a cell",
       [](const fs::path& copy) { fs::resize_file(copy, fs::file_size(copy) - 4); }, false},
      {"cut to its head", [](const fs::path& copy) { fs::resize_file(copy, kHead); }, false},
      {"empty", [](const fs::path& copy) { fs::resize_file(copy, 0); }, false},
  };
  for (const Case& c : cases) {
    for (const bool mapFirst : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (mapFirst ? ", mapped" : ", read in pieces"));
      TempDir dir;
      GridCache cache(dir.Path("qm"));
      const Grid g = Cells(100, 30);
      ASSERT_TRUE(cache.Put(kKey, Facts(g), g));
      const fs::path copy = OnlyCopy(dir.Path("qm"));
      c.damage(copy);
      EXPECT_EQ(cache.Find(kKey).has_value(), c.headHolds);
      std::vector<float> cells(g.CellCount());
      if (mapFirst) {
        EXPECT_FALSE(cache.Map(kKey));
      } else {
        EXPECT_FALSE(cache.ReadCells(kKey, 0, 10, cells.data()));
      }
      if (c.headHolds) {
        EXPECT_FALSE(fs::exists(copy)) << "a damaged copy is dropped";
      }
      EXPECT_FALSE(cache.Map(kKey));
    }
  }
}

// A copy cut short while mapped, by another program: its mapping keeps the
// cells, where it once faulted and ended the process.
TEST(GridCache, ACopyCutShortWhileMappedKeepsItsCells) {
  QM_SKIP_WHERE_NO_COPY_IS_WRITTEN();
  for (const bool openForWriting : {false, true}) {
    SCOPED_TRACE(openForWriting ? "the copy open for writing as it is mapped" : "mapped alone");
    TempDir dir;
    GridCache cache(dir.Path("qm"));
    const Grid g = Cells(1000, 300, 0.5f);
    ASSERT_TRUE(cache.Put(kKey, Facts(g), g));
    const fs::path copy = OnlyCopy(dir.Path("qm"));
    std::fstream writer;
    if (openForWriting) writer.open(copy, std::ios::binary | std::ios::in | std::ios::out);
    std::optional<Grid> mapped = cache.Map(kKey);
    ASSERT_TRUE(mapped);
    if (openForWriting) {
      writer.close();
      fs::resize_file(copy, 0);
    } else {
      const std::string cut = "python3 -c 'import os, sys; os.truncate(sys.argv[1], 0)' '";
      ASSERT_EQ(std::system((cut + copy.string() + "'").c_str()), 0);
    }
    EXPECT_EQ(fs::file_size(copy), 0u);
    EXPECT_EQ(std::memcmp(mapped->Data(), g.Data(), g.CellCount() * sizeof(float)), 0);
  }
}

// An in-place edit of the same size whose old modification time is put back.
TEST(GridCache, AnEditInPlaceWithItsTimePutBackIsReadAgain) {
  QM_SKIP_WHERE_NO_COPY_IS_WRITTEN();
  TempDir dir;
  TempDir cache;
  const std::string path = dir.Write("h.asc", GridSpec{6, 4, Ramp(6, 4, 0.5f, 0.1f)});
  fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(1));
  StoreSettings settings;
  settings.CacheFolder = cache.Path("qm");
  Workspace first(nullptr, settings);
  first.Open({path}, AsciiCaseInsensitiveOrder());
  ASSERT_TRUE(first.Store()->Info(0).Cached);

  const auto time = fs::last_write_time(path);
  std::string text = testing::GridText(GridSpec{6, 4, Ramp(6, 4, 9.0f, 0.0f)});
  text.resize(fs::file_size(path), ' ');
  std::ofstream(path, std::ios::binary | std::ios::in | std::ios::out) << text;
  fs::last_write_time(path, time);  // as touch -r does

  Workspace again(nullptr, settings);
  const std::optional<ShownFrame> shown = again.Open({path}, AsciiCaseInsensitiveOrder());
  EXPECT_EQ(again.HMax(), 9.0f);
  EXPECT_EQ(shown->picture->h->Data()[0], 9.0f);
}

// A small file system of its own, in a mount namespace of this process, so
// that nothing is left mounted however the test ends.
bool MountSmallDisk(const std::string& at, const char* size) {
  if (::unshare(CLONE_NEWNS) != 0) return false;
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
  return ::mount("tmpfs", at.c_str(), "tmpfs", 0, (std::string("size=") + size).c_str()) == 0;
}

struct Unmount {
  ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
  std::string at;
};

uint64_t FreeBytes(const std::string& at) {
  return static_cast<uint64_t>(fs::space(at).available);
}

// Fills the disk until `left` bytes are free.
void FillTo(const std::string& filler, uint64_t left) {
  const uint64_t now = FreeBytes(fs::path(filler).parent_path().string());
  if (now <= left) return;
  std::ofstream out(filler, std::ios::binary | std::ios::app);
  const std::string block(4096, 'f');
  for (uint64_t n = 0; n + 4096 <= now - left; n += 4096) out << block;
}

TEST(GridCache, ANearlyFullDiskKeepsItsReserve) {
  TempDir dir;
  const std::string disk = dir.Path("disk");
  fs::create_directories(disk);
  if (!MountSmallDisk(disk, "4m")) GTEST_SKIP() << "mounting a small tmpfs needs root";
  const Unmount unmount{disk};
  const uint64_t reserve = (uint64_t{4} << 20) / 20;  // 5 % of the disk
  GridCache cache(disk + "/qm");
  const Grid big = Cells(256, 256);  // 256 KiB of cells
  const Grid small = Cells(64, 64);  // 16 KiB
  std::vector<CacheKey> keys;
  for (int k = 0; k < 4; ++k) {
    keys.push_back(CacheKey{"/d/h" + std::to_string(k), 0, kKey.File});
    ASSERT_TRUE(cache.Put(keys.back(), Facts(big), big));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  const uint64_t copyBytes = kHead + 256 * 256 * 4;
  // Another program takes the disk up to just above the reserve: a copy
  // would eat into it, so the oldest copies go to make room for it.
  FillTo(disk + "/filler", reserve + copyBytes / 2);
  EXPECT_TRUE(cache.Put(CacheKey{"/d/new", 0, kKey.File}, Facts(big), big));
  EXPECT_GE(FreeBytes(disk), reserve);
  EXPECT_FALSE(cache.Find(keys[0]));
  EXPECT_TRUE(cache.Find(keys[3]));
  // Another program fills it below the reserve: copies go until it is back.
  fs::remove(disk + "/filler");
  FillTo(disk + "/filler", reserve / 2);
  EXPECT_TRUE(cache.Put(CacheKey{"/d/small", 0, kKey.File}, Facts(small), small));
  EXPECT_GE(FreeBytes(disk), reserve);
  EXPECT_FALSE(cache.Find(keys[1]));
  EXPECT_TRUE(cache.Find(CacheKey{"/d/new", 0, kKey.File}));
  // With no copy left to give back, none is written.
  for (const std::string& name : NamesIn(disk + "/qm")) fs::remove(disk + "/qm/" + name);
  FillTo(disk + "/filler", reserve / 2);
  EXPECT_FALSE(cache.Put(CacheKey{"/d/last", 0, kKey.File}, Facts(small), small));
  EXPECT_EQ(NamesIn(disk + "/qm"), std::vector<std::string>{});
}

}  // namespace
}  // namespace qm
