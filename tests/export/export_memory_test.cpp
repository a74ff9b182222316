// The memory a first Open takes, with a cache folder, under a cap the system
// enforces: a memory cgroup of its own, which ends the export (SIGKILL) the
// moment it holds more. The grids being parsed and the grids waiting for
// their copies must stay within the budget with the frames kept.
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "core/platform/cgroup_folders.h"
#include "export_fixture.h"

namespace qm::test {
namespace {

namespace fs = std::filesystem;

constexpr uint64_t kMiB = 1 << 20;

bool WriteText(const fs::path& path, const std::string& text) {
  std::ofstream out(path);
  out << text;
  out.flush();
  return static_cast<bool>(out);
}

// A memory cgroup made for one test below this process's own, removed after.
class MemoryCap {
 public:
  explicit MemoryCap(uint64_t bytes) {
    const std::vector<CgroupHierarchy> found = CgroupHierarchies("", "memory");
    if (found.empty() || found.front().foldersUp.empty()) {
      why_ = "no memory cgroup hierarchy is mounted";
      return;
    }
    const CgroupHierarchy& h = found.front();
    const fs::path parent = h.foldersUp.front();
    folder_ = parent / ("qm-memory-test-" + std::to_string(::getpid()));
    if (h.v2 && !WriteText(parent / "cgroup.subtree_control", "+memory")) {
      why_ = "the memory controller cannot be given to a child of " + parent.string();
      return;
    }
    std::error_code ec;
    if (!fs::create_directory(folder_, ec)) {
      why_ = "cannot make " + folder_.string() + ": " + ec.message();
      folder_.clear();
      return;
    }
    limitFile_ = folder_ / (h.v2 ? "memory.max" : "memory.limit_in_bytes");
    if (!WriteText(limitFile_, std::to_string(bytes))) {
      why_ = "cannot set " + limitFile_.string() + ": " + std::strerror(errno);
      return;
    }
    // v2 counts swap apart: without swap too the cap is the whole of it.
    if (h.v2) WriteText(folder_ / "memory.swap.max", "0");
    ready_ = true;
  }
  ~MemoryCap() {
    // The group goes once its processes' memory is uncharged, shortly after they end.
    for (int i = 0; i < 100 && !folder_.empty() && ::rmdir(folder_.c_str()) != 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  MemoryCap(const MemoryCap&) = delete;
  MemoryCap& operator=(const MemoryCap&) = delete;

  bool Ready() const { return ready_; }
  const std::string& Why() const { return why_; }

  // The export, inside the group from its first instruction on.
  ProgramResult Export(const std::vector<std::string>& args, const fs::path& scratch,
                       const std::vector<std::string>& env) const {
    std::vector<std::string> all = {
        "-c", "echo $$ > " + (folder_ / "cgroup.procs").string() + " && exec \"$@\"", "sh",
        Paths().exportProgram};
    all.insert(all.end(), args.begin(), args.end());
    return RunProgram("/bin/sh", all, scratch, env);
  }

 private:
  fs::path folder_;
  fs::path limitFile_;
  std::string why_;
  bool ready_ = false;
};

// A cols x rows depth grid as a model writes one, three decimals a cell.
void WriteDepths(const fs::path& path, int cols, int rows) {
  std::string text = "ncols " + std::to_string(cols) + "\nnrows " + std::to_string(rows) +
                     "\nxllcorner 0\nyllcorner 0\ncellsize 1\nNODATA_value -9999\n";
  text.reserve(text.size() + static_cast<std::size_t>(cols) * static_cast<std::size_t>(rows) * 6);
  char cell[16];
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      std::snprintf(cell, sizeof cell, "%.3f ", ((r * 7 + c * 13) % 9973) / 1000.0);
      text += cell;
    }
    text += '\n';
  }
  ASSERT_TRUE(WriteText(path, text));
}

class ExportMemory : public ExportTest {};

// Many frames, each a link of its own to one file (every link is a frame and
// a copy of its own), a budget of a few frames, and a cap of the budget and
// 20 MiB for the program itself (it takes 17 MB to print one grid's range):
// below what two grids in flight beside the frames kept would take.
TEST_F(ExportMemory, AFirstOpenStaysWithinItsBudgetInACappedGroup) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's shadow memory and quarantine are beyond any budget";
#endif
  constexpr int kSide = 1500;  // 9 MB of cells a frame, 13 MB of text
  constexpr int kFrames = 40;  // 360 MB of cells in all
  constexpr uint64_t kBudget = 64 * kMiB;
  const MemoryCap cap(kBudget + 20 * kMiB);
  if (!cap.Ready()) GTEST_SKIP() << "no memory cgroup can be made here: " << cap.Why();

  const fs::path text = dir_ / "depth.asc";
  WriteDepths(text, kSide, kSide);
  const fs::path frames = dir_ / "frames";
  fs::create_directories(frames);
  std::vector<std::string> args = {"--cache-memory", std::to_string(kBudget)};
  for (int i = 0; i < kFrames; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "h-%04d.asc", i + 1);
    fs::create_symlink(text, frames / name);
    args.push_back((frames / name).string());
  }
  // Old enough for copies to be made of it.
  fs::last_write_time(text, fs::file_time_type::clock::now() - std::chrono::hours(1));

  const ProgramResult capped =
      cap.Export(args, dir_ / "capped", {"XDG_CACHE_HOME=" + (dir_ / "cache").string()});
  ASSERT_EQ(capped.status, 0) << "status " << capped.status
                              << " (-1: ended by a signal, the cgroup's kill)\n"
                              << capped.err;
  EXPECT_EQ(capped.out, "H Range:  0.00    9.97\n");
  EXPECT_EQ(capped.err, "");
  // Every frame has its copy, so the parse waited for the writers, not the other way round.
  std::size_t copies = 0;
  for (const fs::directory_entry& e : fs::directory_iterator(dir_ / "cache" / "quillmere"))
    copies += e.path().extension() == ".qmg";
  EXPECT_EQ(copies, static_cast<std::size_t>(kFrames));
}

}  // namespace
}  // namespace qm::test
