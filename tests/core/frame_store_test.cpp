// The frame store and its cache folder: a sequence whose frames mostly wait
// outside memory behaves exactly as one that holds them all.
#include "core/store/frame_store.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "cache_room.h"
#include "core/asc/ascii_grid_source.h"
#include "core/sequence/workspace.h"
#include "core/store/grid_cache.h"
#include "core/work/thread_pool.h"
#include "sequence_fixture.h"

namespace qm {
namespace {

namespace fs = std::filesystem;
using testing::GridSpec;
using testing::Ramp;
using testing::Snap;
using testing::TempDir;

const AsciiCaseInsensitiveOrder kOrder;

// Files written long enough ago for their identity to be trusted.
void AgeFile(const std::string& path, int secondsAgo = 3600) {
  fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::seconds(secondsAgo));
}

std::string WriteAged(const TempDir& dir, const std::string& name, const GridSpec& g,
                      int secondsAgo = 3600) {
  const std::string path = dir.Write(name, g);
  AgeFile(path, secondsAgo);
  return path;
}

// Five 6 x 4 frames of different ranges and a terrain beneath.
struct FiveFrames {
  explicit FiveFrames(const TempDir& dir) {
    for (int i = 0; i < 5; ++i) {
      const std::string name = "h-" + std::to_string(i) + ".asc";
      frames.push_back(WriteAged(dir, name,
                                 GridSpec{6, 4,
                                          Ramp(6, 4, -0.5f + 0.1f * static_cast<float>(i),
                                               0.05f * static_cast<float>(i + 1))}));
    }
    dem = WriteAged(dir, "dem.asc", GridSpec{6, 4, Ramp(6, 4, 10.0f, 0.5f), 5.0f, 6.0f, 2.0f});
  }
  std::vector<std::string> frames;
  std::string dem;
};

StoreSettings Settings(std::optional<std::string> folder, std::optional<uint64_t> memory) {
  StoreSettings s;
  s.CacheFolder = std::move(folder);
  s.MemoryBytes = memory;
  return s;
}

// Every command in turn, and what the sequence shows after each.
std::vector<testing::Snapshot> Session(Workspace& seq, const FiveFrames& run) {
  std::vector<testing::Snapshot> seen;
  ShownFrame shown;
  const auto note = [&] {
    testing::Snapshot s = Snap(seq, shown);
    for (const auto& [zoom, x, y] : {std::tuple{16, 2, 1}, std::tuple{32, 9, 5}}) {
      s.hText += '|';
      s.hText += seq.ReadoutAt(shown.picture.get(), zoom, x, y).Value;
    }
    seen.push_back(std::move(s));
  };
  shown = *seq.Open(run.frames, kOrder);
  note();
  for (int i = 0; i < 4; ++i) {
    shown = testing::Show(seq, shown.frame + 1);
    seq.Prefetch(shown.frame, 1);
    note();
  }
  shown = seq.LoadTerrain(run.dem, nullptr, shown);
  note();
  shown = testing::Show(seq, 1);
  note();
  shown = seq.Refresh(nullptr, shown);
  note();
  shown = *seq.Open(run.frames, kOrder);  // again: from the store and the cache
  note();
  return seen;
}

TEST(FrameStore, EvictionGivesWhatAnAllResidentStoreGives) {
  QM_SKIP_WHERE_NO_COPY_IS_WRITTEN();
  TempDir dir;
  const FiveFrames run(dir);
  ThreadPool pool(3);
  Workspace everything(&pool, Settings(std::nullopt, uint64_t{1} << 30));
  const std::vector<testing::Snapshot> expected = Session(everything, run);
  struct Case {
    const char* what;
    bool cacheFolder;
  };
  for (const Case c : {Case{"frames mapped from the cache folder", true},
                       Case{"frames read from their files again", false}}) {
    SCOPED_TRACE(c.what);
    TempDir cache;
    // Room for one frame: every other one is released as soon as it is not shown.
    Workspace tight(&pool, Settings(c.cacheFolder ? std::optional(cache.Path("qm")) : std::nullopt,
                                    6 * 4 * sizeof(float)));
    EXPECT_EQ(Session(tight, run), expected);
    ASSERT_NE(tight.Store(), nullptr);
    const FramePicture shown = tight.PictureOf(2);
    tight.Prefetch(2, 1);
    EXPECT_LE(tight.Store()->ResidentBytes(), 2 * 6 * 4 * sizeof(float));
    if (c.cacheFolder) {  // a copy of each frame, of the terrain, and the three flood maps
      EXPECT_EQ(std::distance(fs::directory_iterator(cache.Path("qm")), fs::directory_iterator()),
                9);
    }
  }
}

// A sequence holding more than half of the memory left can still be
// refreshed and replaced: the new frames need only the one on display.
TEST(FrameStore, RefreshAndOpenWorkAboveHalfOfMemory) {
  TempDir dir;
  TempDir cache;
  const FiveFrames run(dir);
  testing::MemoryStandIn memory;
  Workspace seq(nullptr, memory.With(Settings(cache.Path("qm"), uint64_t{1} << 20)));
  seq.Open(run.frames, kOrder);
  const uint64_t held = seq.Store()->ResidentBytes();
  ASSERT_EQ(held, 5u * 24 * sizeof(float));
  // What the frames hold, and a little: less than twice what they hold.
  memory.bytes = held + 24 * sizeof(float) * 4;
  const testing::Snapshot before = Snap(seq);
  seq.Refresh();
  EXPECT_EQ(Snap(seq), before);
  seq.Open(run.frames, kOrder);
  EXPECT_EQ(Snap(seq), before);
  seq.Open({run.frames[0], run.frames[1]}, kOrder);
  EXPECT_EQ(seq.FrameCount(), 2);
}

TEST(FrameStore, VisitsEveryFramesCellsInOrder) {
  TempDir dir;
  TempDir cache;
  const FiveFrames run(dir);
  Workspace seq(nullptr, Settings(cache.Path("qm"), 1));
  seq.Open(run.frames, kOrder);
  int32_t next = 0;
  seq.VisitFrames([&](int32_t k, std::span<const float> cells) {
    EXPECT_EQ(k, next++);
    ASSERT_EQ(cells.size(), 24u);
    EXPECT_EQ(cells[1], Ramp(6, 4, -0.5f + 0.1f * static_cast<float>(k),
                             0.05f * static_cast<float>(k + 1))[1]);
  });
  EXPECT_EQ(next, 5);
}

TEST(FrameStore, AChangedFileIsNeverServedFromTheCache) {
  QM_SKIP_WHERE_NO_COPY_IS_WRITTEN();
  TempDir dir;
  TempDir cache;
  const std::string a = WriteAged(dir, "a.asc", GridSpec{4, 3, Ramp(4, 3, 0.0f, 0.25f)});
  const std::string b = WriteAged(dir, "b.asc", GridSpec{4, 3, Ramp(4, 3, 1.0f, 0.25f)});
  Workspace first(nullptr, Settings(cache.Path("qm"), std::nullopt));
  first.Open({a, b}, kOrder);
  ASSERT_TRUE(first.Store()->Info(1).Cached);

  struct Change {
    const char* what;
    std::function<void()> apply;
  };
  const GridSpec changed{4, 3, Ramp(4, 3, 2.0f, 0.25f)};  // the same length of text
  const std::vector<Change> changes = {
      {"rewritten in place, a new time", [&] { WriteAged(dir, "b.asc", changed, 1800); }},
      {"replaced by another file of the same time",
       [&] {
         const auto time = fs::last_write_time(b);
         WriteAged(dir, "new.asc", changed);
         fs::last_write_time(dir.Path("new.asc"), time);
         fs::rename(dir.Path("new.asc"), b);
       }},
      {"rewritten just now", [&] { dir.Write("b.asc", changed); }},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    WriteAged(dir, "b.asc", GridSpec{4, 3, Ramp(4, 3, 1.0f, 0.25f)});
    Workspace seq(nullptr, Settings(cache.Path("qm"), std::nullopt));
    seq.Open({a, b}, kOrder);
    c.apply();
    Workspace again(nullptr, Settings(cache.Path("qm"), std::nullopt));
    again.Open({a, b}, kOrder);
    EXPECT_EQ(again.HMax(), 4.75f);
    seq.Refresh();
    EXPECT_EQ(seq.HMax(), 4.75f);
    EXPECT_EQ(seq.PictureOf(1).h->At(0, 0), 2.0f);
  }
}

TEST(FrameStore, AFileChangedAfterOpenWithoutACopyIsReportedNotShown) {
  TempDir dir;
  const std::string a = WriteAged(dir, "a.asc", GridSpec{4, 3, Ramp(4, 3, 0.0f, 0.25f)});
  const std::string b = WriteAged(dir, "b.asc", GridSpec{4, 3, Ramp(4, 3, 1.0f, 0.25f)});
  Workspace seq(nullptr, Settings(std::nullopt, 1));
  const ShownFrame shown = *seq.Open({a, b}, kOrder);
  dir.Write("b.asc", GridSpec{4, 3, Ramp(4, 3, 9.0f, 0.25f)});
  try {
    seq.PictureOf(1);
    ADD_FAILURE() << "no error";
  } catch (const LoadError& e) {
    EXPECT_EQ(std::string(e.what()),
              "b.asc: the file has changed since it was read; Refresh reads it again");
  }
  EXPECT_EQ(shown.picture->h->At(0, 0), 0.0f);
  EXPECT_EQ(seq.Refresh(nullptr, shown).frame, 0);
  EXPECT_EQ(seq.PictureOf(1).h->At(0, 0), 9.0f);
}

// Sets or clears the file system's immutable flag: a read-only folder even for root.
bool SetImmutable(const std::string& path, bool on) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return false;
  int flags = 0;
  bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
  ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  ::close(fd);
  return ok;
}

// Copies that cannot be written leave the frames to their files.
TEST(FrameStore, AFullReadOnlyOrMissingCacheFolderFallsBackToTheFiles) {
  TempDir dir;
  const FiveFrames run(dir);
  Workspace everything(nullptr, Settings(std::nullopt, uint64_t{1} << 30));
  const std::vector<testing::Snapshot> expected = Session(everything, run);

  struct Case {
    const char* what;
    std::function<bool(const std::string& folder)> prepare;  // false: cannot be set up here
    std::function<void(const std::string& folder)> undo;
  };
  rlimit saved{};
  ::getrlimit(RLIMIT_FSIZE, &saved);
  const std::vector<Case> cases = {
      {"a folder that takes no whole copy (a full disk)",
       [&](const std::string& folder) {
         fs::create_directories(folder);
         std::signal(SIGXFSZ, SIG_IGN);
         rlimit small = saved;
         small.rlim_cur = 4096 + 10;  // the head of a copy, not its cells
         return ::setrlimit(RLIMIT_FSIZE, &small) == 0;
       },
       [&](const std::string&) { ::setrlimit(RLIMIT_FSIZE, &saved); }},
      {"a read-only folder",
       [&](const std::string& folder) {
         fs::create_directories(folder);
         return SetImmutable(folder, true);
       },
       [&](const std::string& folder) { SetImmutable(folder, false); }},
      {"a folder that cannot be made",
       [&](const std::string& folder) {
         std::ofstream(fs::path(folder).parent_path()) << "x";
         return true;
       },
       [&](const std::string&) {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir cache;
    const std::string folder = c.what == cases[2].what ? cache.Path("file/qm") : cache.Path("qm");
    if (!c.prepare(folder)) {
      c.undo(folder);
      std::cout << "skipped: " << c.what << " cannot be set up here\n";
      continue;
    }
    Workspace seq(nullptr, Settings(folder, 6 * 4 * sizeof(float)));
    const std::vector<testing::Snapshot> seen = Session(seq, run);
    c.undo(folder);
    EXPECT_EQ(seen, expected);
    for (std::size_t k = 0; k < seq.Store()->Count(); ++k)
      EXPECT_FALSE(seq.Store()->Info(k).Cached);
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(folder, ec))
      ADD_FAILURE() << "left in the folder: " << e.path();
  }
}

TEST(GridCache, TwoWritersNeverLeaveAPartCopy) {
  QM_SKIP_WHERE_NO_COPY_IS_WRITTEN();
  TempDir cache;
  TempDir dir;
  const std::string folder = cache.Path("qm");
  constexpr int kKeys = 6;
  constexpr int kRounds = 40;
  std::vector<CacheKey> keys;
  std::vector<Grid> grids;
  for (int k = 0; k < kKeys; ++k) {
    keys.push_back(CacheKey{
        dir.Path(std::string("f").append(std::to_string(k))), 0,
        FileIdentity{.device = 8, .inode = 7, .size = 100, .modifiedNs = 5'000'000'000 + k}});
    Grid g(300, 200);
    for (std::size_t i = 0; i < g.CellCount(); ++i)
      g.Data()[i] = static_cast<float>(i) + static_cast<float>(k);
    grids.push_back(std::move(g));
  }
  const auto writer = [&] {
    GridCache mine(folder);
    for (int r = 0; r < kRounds; ++r)
      for (std::size_t k = 0; k < kKeys; ++k)
        mine.Put(keys[k], CachedFacts{GridHeader{300, 200}, ValueRange{0.0f, 1.0f}, WetExtent()},
                 grids[k]);
  };
  std::thread one(writer);
  std::thread two(writer);
  GridCache reader(folder);
  int seen = 0;
  for (int r = 0; r < kRounds * kKeys; ++r) {
    const int k = r % kKeys;
    if (std::optional<Grid> g = reader.Map(keys[static_cast<std::size_t>(k)])) {
      ++seen;
      ASSERT_EQ(g->CellCount(), 60000u);
      EXPECT_EQ(std::memcmp(g->Data(), grids[static_cast<std::size_t>(k)].Data(), 240000), 0);
    }
  }
  one.join();
  two.join();
  for (const fs::directory_entry& e : fs::directory_iterator(folder))
    EXPECT_EQ(e.path().extension(), ".qmg") << e.path();
  for (int k = 0; k < kKeys; ++k) EXPECT_TRUE(reader.Map(keys[static_cast<std::size_t>(k)]));
  (void)seen;
}

TEST(GridCache, ADamagedCopyOrAnotherKeyIsNotUsed) {
  QM_SKIP_WHERE_NO_COPY_IS_WRITTEN();
  TempDir cache;
  GridCache store(cache.Path("qm"));
  const CacheKey key{"/data/h.asc", 0,
                     FileIdentity{.device = 40, .inode = 30, .size = 10, .modifiedNs = 20}};
  Grid g(4, 3);
  for (std::size_t i = 0; i < g.CellCount(); ++i) g.Data()[i] = 1.5f;
  ASSERT_TRUE(
      store.Put(key, CachedFacts{GridHeader{4, 3}, ValueRange{1.5f, 1.5f}, WetExtent()}, g));
  ASSERT_TRUE(store.Find(key));
  // Each part of the file's identity on its own: another path, step, size,
  // modification or change time, inode or device.
  std::vector<CacheKey> others{CacheKey{"/data/g.asc", 0, key.File},
                               CacheKey{key.Path, 1, key.File}};
  for (uint64_t FileIdentity::*field :
       {&FileIdentity::size, &FileIdentity::inode, &FileIdentity::device}) {
    others.push_back(key);
    ++(others.back().File.*field);
  }
  for (int64_t FileIdentity::*field : {&FileIdentity::modifiedNs, &FileIdentity::changedNs}) {
    others.push_back(key);
    ++(others.back().File.*field);
  }
  for (const CacheKey& other : others) {
    EXPECT_FALSE(store.Find(other));
    EXPECT_FALSE(store.Map(other));
  }
  // Cut short, as by a writer that died without the rename's protection.
  const fs::directory_entry copy = *fs::directory_iterator(cache.Path("qm"));
  fs::resize_file(copy.path(), fs::file_size(copy.path()) - 4);
  EXPECT_FALSE(store.Find(key));
  EXPECT_FALSE(store.Map(key));
}

TEST(GridCache, TheOldestCopiesGoFirstBeyondTheCap) {
  QM_SKIP_WHERE_NO_COPY_IS_WRITTEN();
  TempDir cache;
  const uint64_t copyBytes = 4096 + 100 * 100 * sizeof(float);
  GridCache store(cache.Path("qm"), 3 * copyBytes);
  Grid g(100, 100);
  std::fill_n(g.Data(), g.CellCount(), 2.0f);
  std::vector<CacheKey> keys;
  for (int k = 0; k < 5; ++k) {
    keys.push_back(CacheKey{"/d/h" + std::to_string(k), 0,
                            FileIdentity{.device = 4, .inode = 3, .size = 1, .modifiedNs = 2}});
    ASSERT_TRUE(
        store.Put(keys.back(), CachedFacts{GridHeader{100, 100}, ValueRange{}, WetExtent()}, g));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (k == 2) store.Find(keys[0]);  // used again: now the newest
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_TRUE(store.Find(keys[0]));
  EXPECT_FALSE(store.Find(keys[1]));
  EXPECT_FALSE(store.Find(keys[2]));
  EXPECT_TRUE(store.Find(keys[3]));
  EXPECT_TRUE(store.Find(keys[4]));
}

TEST(GridCache, TheFolderFollowsTheEnvironment) {
  const auto with = [](const char* xdg, const char* home) {
    const std::string oldXdg = std::getenv("XDG_CACHE_HOME") ? std::getenv("XDG_CACHE_HOME") : "";
    const std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    xdg ? ::setenv("XDG_CACHE_HOME", xdg, 1) : ::unsetenv("XDG_CACHE_HOME");
    home ? ::setenv("HOME", home, 1) : ::unsetenv("HOME");
    const std::optional<std::string> folder = GridCache::DefaultFolder();
    ::setenv("XDG_CACHE_HOME", oldXdg.c_str(), 1);
    ::setenv("HOME", oldHome.c_str(), 1);
    return folder;
  };
  EXPECT_EQ(with("/x/cache", "/home/u"), "/x/cache/quillmere");
  EXPECT_EQ(with(nullptr, "/home/u"), "/home/u/.cache/quillmere");
  EXPECT_EQ(with("relative", "/home/u"), "/home/u/.cache/quillmere");
  EXPECT_EQ(with(nullptr, nullptr), std::nullopt);
}

// Rewrites a file's text to read differently under the very same identity:
// only a frame that was read before shows the first values.
void RewriteKeepingIdentity(const std::string& path, const GridSpec& other) {
  const auto time = fs::last_write_time(path);
  std::string text = testing::GridText(other);
  std::ifstream in(path);
  std::string was((std::istreambuf_iterator<char>(in)), {});
  text.resize(was.size(), ' ');
  std::ofstream(path, std::ios::binary | std::ios::in | std::ios::out) << text;
  fs::last_write_time(path, time);
}

// ASCII files, counting the reads of their cells.
class CountingFiles : public GridSources {
 public:
  class Source : public AsciiGridSource {
   public:
    GridFile Read(const std::string& path, const ReadOptions& options) const override {
      ++reads;
      return AsciiGridSource::Read(path, options);
    }
    GridFile ReadPrepared(const PreparedFrame& frame, const ReadOptions& options) const override {
      ++reads;
      return AsciiGridSource::ReadPrepared(frame, options);
    }
    mutable std::atomic<int> reads{0};
  };
  const GridSource& For(const std::string&) const override { return source; }
  Source source;
};

TEST(FrameStore, AReopenOfUnchangedFilesReadsNoText) {
  QM_SKIP_WHERE_NO_COPY_IS_WRITTEN();
  TempDir dir;
  TempDir cache;
  const FiveFrames run(dir);
  CountingFiles files;
  Workspace first(nullptr, files, Settings(cache.Path("qm"), std::nullopt));
  first.Open(run.frames, kOrder);
  ASSERT_EQ(files.source.reads, 5);
  Workspace again(nullptr, files, Settings(cache.Path("qm"), 1));
  again.Open(run.frames, kOrder);
  EXPECT_EQ(Snap(again), Snap(first));
  EXPECT_EQ(files.source.reads, 5);
}

// The terrain comes from its copy as the frames do; a terrain file written
// again, even at its old size and time, is read again.
TEST(FrameStore, AReloadOfAnUnchangedTerrainReadsNoText) {
  QM_SKIP_WHERE_NO_COPY_IS_WRITTEN();
  TempDir dir;
  TempDir cache;
  const FiveFrames run(dir);
  CountingFiles files;
  const auto load = [&] {
    auto seq =
        std::make_unique<Workspace>(nullptr, files, Settings(cache.Path("qm"), std::nullopt));
    seq->LoadTerrain(run.dem);
    seq->Open(run.frames, kOrder);
    return seq;
  };
  const std::unique_ptr<Workspace> first = load();
  ASSERT_EQ(files.source.reads, 6);
  const std::unique_ptr<Workspace> again = load();
  EXPECT_EQ(Snap(*again), Snap(*first));
  EXPECT_EQ(files.source.reads, 6);

  WriteAged(dir, "dem.asc", GridSpec{6, 4, Ramp(6, 4, 30.0f, 0.5f), 5.0f, 6.0f, 2.0f});
  Workspace changed(nullptr, files, Settings(cache.Path("qm"), std::nullopt));
  changed.LoadTerrain(run.dem);  // alone: its own cells are shown
  EXPECT_EQ(files.source.reads, 7);
  ASSERT_NE(changed.DemGrid(), nullptr);
  EXPECT_EQ(changed.DemGrid()->Data()[0], 30.0f);
}

// Waits, within a generous bound, for frames read ahead on the store's thread.
bool HeldSoon(const FrameStore& store, std::initializer_list<std::size_t> frames) {
  for (int i = 0; i < 1000; ++i) {
    if (std::all_of(frames.begin(), frames.end(), [&](std::size_t k) { return store.Held(k); }))
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// Playback never waits on the window's thread for a frame that is not in
// memory: it asks whether it is, and the frame asked for comes in behind.
TEST(FrameStore, AFrameNotInMemoryIsSaidSoAndComesInWhenAskedFor) {
  TempDir dir;
  TempDir cache;
  const FiveFrames run(dir);
  Workspace({}, Settings(cache.Path("qm"), std::nullopt)).Open(run.frames, kOrder);  // copies
  constexpr uint64_t kFrame = 6 * 4 * sizeof(float);
  Workspace seq(nullptr, Settings(cache.Path("qm"), 3 * kFrame));
  seq.Open(run.frames, kOrder);
  ASSERT_EQ(seq.Store()->Held(3), nullptr);
  EXPECT_FALSE(seq.InMemoryNow(3));
  seq.Prefetch(3, 1);
  ASSERT_TRUE(HeldSoon(*seq.Store(), {3}));
  EXPECT_TRUE(seq.InMemoryNow(3));
}

// A store made from another holds the same cells, not copies; what then
// changes in the one leaves the other as it was. A smaller budget lets cells
// go, and they come back from their files unchanged.
TEST(FrameStore, ASharingStoreChangesApartAndABudgetCostsOnlyMemory) {
  TempDir dir;
  const FiveFrames run(dir);
  constexpr uint64_t kFrame = 6 * 4 * sizeof(float);
  Workspace seq(nullptr, Settings(std::nullopt, std::nullopt));
  seq.Open(run.frames, kOrder);
  FrameStore& store = *seq.OpenRun().Store();
  const auto cellsOf = [&store](std::size_t k) {
    const std::shared_ptr<const Grid> g = store.Pin(k);
    return std::vector<float>(g->Data(), g->Data() + g->CellCount());
  };
  std::vector<std::vector<float>> expected;
  for (std::size_t k = 0; k < store.Count(); ++k) expected.push_back(cellsOf(k));
  {
    const std::shared_ptr<const Grid> before = store.Pin(1);
    const std::unique_ptr<FrameStore> copy = store.Sharing();
    EXPECT_EQ(copy->Held(2), store.Held(2));
    auto zeros = std::make_shared<const Grid>(Grid::Zeros(6, 4));
    copy->Replace(1, store.Info(1), zeros);
    copy->Insert(0, store.Info(4), zeros);
    EXPECT_EQ(copy->Count(), 6u);
    EXPECT_EQ(copy->Pin(2), zeros);
    EXPECT_EQ(store.Count(), 5u);
    EXPECT_EQ(store.Pin(1), before);
  }
  store.SetBudget(kFrame);
  EXPECT_LE(store.ResidentBytes(), kFrame);
  for (std::size_t k = 0; k < store.Count(); ++k) EXPECT_EQ(cellsOf(k), expected[k]) << k;
}

// Without a cache folder the frames ahead of a step are read from their
// files in the background, as many as the budget holds beside the one shown,
// and showing them reads nothing.
TEST(FrameStore, FramesWithoutACopyAreReadAheadOfTheStep) {
  TempDir dir;
  const FiveFrames run(dir);
  constexpr uint64_t kFrame = 6 * 4 * sizeof(float);
  Workspace seq(nullptr, Settings(std::nullopt, 3 * kFrame));
  seq.Open(run.frames, kOrder);
  std::optional<FramePicture> shown = seq.PictureOf(3);
  seq.Prefetch(3, -1);  // on frame 3: frames 2 and 1 come in behind it
  ASSERT_TRUE(HeldSoon(*seq.Store(), {2, 1}));
  EXPECT_LE(seq.Store()->ResidentBytes(), 3 * kFrame);
  for (std::size_t k : {std::size_t{1}, std::size_t{2}})
    RewriteKeepingIdentity(run.frames[k], GridSpec{6, 4, Ramp(6, 4, 0.0f, 0.0f)});
  for (int frame : {2, 1}) {
    shown = seq.PictureOf(frame);
    seq.Prefetch(frame, -1);
    EXPECT_EQ(shown->h->Data()[5], Ramp(6, 4, -0.5f + 0.1f * static_cast<float>(frame),
                                        0.05f * static_cast<float>(frame + 1))[5]);
  }
}

// A sequence replaced or closed while its store reads ahead: the reads stop
// and nothing is left behind (the sanitized build sees any use after).
TEST(FrameStore, AStoreGoesWhileItReadsAhead) {
  TempDir dir;
  std::vector<std::string> frames;
  for (int i = 0; i < 8; ++i) {
    frames.push_back(
        WriteAged(dir, "h-" + std::to_string(i) + ".asc",
                  GridSpec{300, 300, Ramp(300, 300, 0.01f * static_cast<float>(i), 0.001f)}));
  }
  for (const bool cacheFolder : {false, true}) {
    SCOPED_TRACE(cacheFolder ? "with copies" : "from the files");
    TempDir cache;
    const auto settings = Settings(cacheFolder ? std::optional(cache.Path("qm")) : std::nullopt,
                                   uint64_t{8} * 300 * 300 * sizeof(float));
    {
      Workspace seq(nullptr, settings);
      seq.Open(frames, kOrder);
      seq.Prefetch(0, 1);
      seq.Open({frames[7], frames[6]}, kOrder);  // the first store goes mid-read
      seq.Prefetch(0, 1);
    }
  }
}

// Frames big enough to be read in parallel, with neither a copy nor room in
// memory: the flood maps, on the pool, read them again without waiting on
// themselves.
TEST(FrameStore, FloodMapsReadFramesWithoutACopyOnThePool) {
  TempDir dir;
  std::vector<std::string> frames;
  for (int i = 0; i < 2; ++i) {
    std::vector<float> cells(1000 * 1000, 0.125f * static_cast<float>(i + 1));
    frames.push_back(
        WriteAged(dir, "h-" + std::to_string(i) + ".asc", GridSpec{1000, 1000, cells}));
  }
  ThreadPool pool(4);
  Workspace seq(&pool, Settings(std::nullopt, 1));
  seq.Open(frames, kOrder);
  EXPECT_EQ(seq.Maps().Of(FloodMap::MaxDepth).Data()[0], 0.25f);
  EXPECT_EQ(seq.Maps().Of(FloodMap::Duration).Data()[999'999], 2.0f);
}

}  // namespace
}  // namespace qm
