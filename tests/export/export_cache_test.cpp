// Two accounts sharing a machine: the export of one never takes a frame the
// other planted in a cache folder, however they share it. The export runs
// as an unprivileged account the test makes; the copies are planted by the
// test's own account.
#include <pwd.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "core/store/grid_cache.h"
#include "export_fixture.h"

namespace qm::test {
namespace {

namespace fs = std::filesystem;

// A literal, so that the commands below are made of literals alone.
#define QM_TEST_ACCOUNT "qm-cache-test"
constexpr const char* kAccount = QM_TEST_ACCOUNT;

// The unprivileged account, made for this test when missing and removed
// after it; none where accounts cannot be made (not root, no useradd).
class OtherAccount {
 public:
  OtherAccount() {
    if (::geteuid() != 0) return;
    if (!::getpwnam(kAccount)) {
      made_ =
          std::system("useradd --system --no-create-home --shell /usr/sbin/nologin " QM_TEST_ACCOUNT
                      " >/dev/null 2>&1") == 0;
    }
    if (const passwd* pw = ::getpwnam(kAccount)) {
      uid_ = pw->pw_uid;
      gid_ = pw->pw_gid;
      ready_ = uid_ != 0;
    }
  }
  ~OtherAccount() {
    if (made_) std::system("userdel " QM_TEST_ACCOUNT " >/dev/null 2>&1");
  }
  OtherAccount(const OtherAccount&) = delete;
  OtherAccount& operator=(const OtherAccount&) = delete;

  bool Ready() const { return ready_; }
  // The export as this account, with `cache` as its XDG_CACHE_HOME.
  ProgramResult Export(const std::vector<std::string>& args, const fs::path& cache,
                       const fs::path& scratch) const {
    std::vector<std::string> all = {"--reuid=" + std::to_string(uid_),
                                    "--regid=" + std::to_string(gid_), "--clear-groups", "--",
                                    Paths().exportProgram};
    all.insert(all.end(), args.begin(), args.end());
    return RunProgram("/usr/bin/setpriv", all, scratch, {"XDG_CACHE_HOME=" + cache.string()});
  }

 private:
  bool made_ = false;
  bool ready_ = false;
  uid_t uid_ = 0;
  gid_t gid_ = 0;
};

// A checkerboard of depths, in place of the frame's own.
Grid Checkerboard(int32_t cols, int32_t rows) {
  Grid g(cols, rows);
  for (std::size_t i = 0; i < g.CellCount(); ++i) {
    const std::size_t r = i / static_cast<std::size_t>(cols);
    const std::size_t c = i % static_cast<std::size_t>(cols);
    g.Data()[i] = (r + c) % 2 ? 0.0f : 5.0f;
  }
  return g;
}

// Writes, into `folder` (of this account's own), a copy of `frame` holding a
// checkerboard, with every checksum right: what an account that can write
// the folder can make.
void PlantForgedCopy(const std::string& folder, const std::string& frame) {
  GridCache forger(folder);
  ASSERT_TRUE(forger.Enabled()) << forger.Refusal();
  const CacheKey key{fs::absolute(frame).string(), 0, *IdentityOf(frame)};
  const std::optional<CachedFacts> facts = forger.Find(key);
  ASSERT_TRUE(facts) << "no copy of " << frame << " to forge";
  ASSERT_TRUE(forger.Put(key, *facts, Checkerboard(facts->Header.Cols, facts->Header.Rows)));
}

class ExportCache : public ExportTest {};

TEST_F(ExportCache, APlantedCopyIsNeverExported) {
  const OtherAccount account;
  if (!account.Ready())
    GTEST_SKIP() << "needs root and useradd to make an unprivileged account " << kAccount;
  // The other account writes here too, in this run's own folder.
  fs::permissions(Paths().work, fs::perms::others_exec, fs::perm_options::add);
  fs::permissions(dir_, fs::perms::all);
  const fs::path frames = dir_ / "frames";
  fs::create_directories(frames);
  std::vector<std::string> paths;
  for (const char* name : {"flood-1.asc", "Flood_2.asc"}) {
    const fs::path path = frames / name;
    fs::copy_file(Fixture(name), path);
    // Old enough for copies to be made of it.
    fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(1));
    paths.push_back(path.string());
  }
  const Workspace truth = LoadLikeTheViewer(std::nullopt, paths);
  const auto exportAs = [&](const fs::path& cache, const std::string& out) {
    std::vector<std::string> args = {"--out", (dir_ / out).string()};
    args.insert(args.end(), paths.begin(), paths.end());
    return account.Export(args, cache, dir_ / ("run-" + out));
  };

  // A shared place, as /tmp is: this account made the folder before the
  // other's first export, and planted a copy in it.
  const fs::path shared = dir_ / "shared";
  fs::create_directories(shared);
  fs::permissions(shared, fs::perms::all | fs::perms::sticky_bit);
  const ProgramResult first = RunProgram(Paths().exportProgram, {paths[0], paths[1]},
                                         dir_ / "run-root", {"XDG_CACHE_HOME=" + shared.string()});
  ASSERT_EQ(first.status, 0) << first.err;
  PlantForgedCopy((shared / "quillmere").string(), paths[0]);
  fs::permissions(shared / "quillmere", fs::perms::owner_all | fs::perms::group_read |
                                            fs::perms::group_exec | fs::perms::others_read |
                                            fs::perms::others_exec);
  const ProgramResult inShared = exportAs(shared, "shared-png");
  EXPECT_EQ(inShared.status, 0) << inShared.err;
  EXPECT_EQ(inShared.err, "the cache folder " + (shared / "quillmere").string() +
                              " is not used: it belongs to another user; frames are read from "
                              "their files.\n");
  ExpectPngsShow(dir_ / "shared-png", truth);

  // The other account's own folder, a copy planted in it by this account.
  const fs::path own = dir_ / "own";
  fs::create_directories(own);
  fs::permissions(own, fs::perms::all | fs::perms::sticky_bit);
  const ProgramResult making = exportAs(own, "own-first");
  ASSERT_EQ(making.status, 0) << making.err;
  EXPECT_EQ(fs::status(own / "quillmere").permissions(), fs::perms::owner_all);
  const fs::path mine = dir_ / "mine";
  fs::create_directories(mine / "quillmere");
  fs::copy(own / "quillmere", mine / "quillmere");
  PlantForgedCopy((mine / "quillmere").string(), paths[0]);
  for (const fs::directory_entry& e : fs::directory_iterator(mine / "quillmere")) {
    const fs::path target = own / "quillmere" / e.path().filename();
    fs::remove(target);
    fs::copy_file(e.path(), target);  // now this account's
  }
  const ProgramResult planted = exportAs(own, "own-png");
  EXPECT_EQ(planted.status, 0) << planted.err;
  EXPECT_EQ(planted.err, "");
  ExpectPngsShow(dir_ / "own-png", truth);
}

}  // namespace
}  // namespace qm::test
