// Programs started from a list of arguments, and new files of names no
// other file has: the platform layer the clip writer stands on.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "core/platform/platform.h"
#include "sequence_fixture.h"

namespace qm {
namespace {

using testing::TempDir;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::set<std::string> Names(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    names.insert(e.path().filename().string());
  return names;
}

std::string AllErrors(ChildProcess& child) {
  std::string all;
  char buffer[256];
  for (std::size_t n; (n = child.ReadErrors(buffer, sizeof buffer)) > 0;) all.append(buffer, n);
  return all;
}

TEST(ChildProcess, EveryArgumentReachesTheProgramAsItIs) {
  const std::vector<std::string> odd = {"a b", "$(echo no)", "'q'", "\"d\"", "; rm -rf x", "*", ""};
  std::vector<std::string> args = {"-c", "printf '%s|' \"$@\" >&2", "sh"};
  args.insert(args.end(), odd.begin(), odd.end());
  ChildProcess child("/bin/sh", args);
  EXPECT_EQ(AllErrors(child), "a b|$(echo no)|'q'|\"d\"|; rm -rf x|*||");
  EXPECT_EQ(child.Wait(), 0);
  EXPECT_EQ(child.Wait(), 0) << "asked again";
}

TEST(ChildProcess, InputReachesItAndItsExitStatusComesBack) {
  ChildProcess child("/bin/sh", {"-c", "read line; echo \"got $line\" >&2; exit 3"});
  const std::string line = "frame one\n";
  EXPECT_TRUE(child.WriteInput(reinterpret_cast<const uint8_t*>(line.data()), line.size()));
  EXPECT_EQ(AllErrors(child), "got frame one\n");
  EXPECT_EQ(child.Wait(), 3);
  EXPECT_FALSE(child.WriteInput(reinterpret_cast<const uint8_t*>(line.data()), line.size()))
      << "its input is closed";
}

TEST(ChildProcess, WritesToAProgramThatEndedFailAndAKilledOneHasNoStatus) {
  ChildProcess ended("/bin/sh", {"-c", "exit 0"});
  EXPECT_EQ(AllErrors(ended), "");
  const std::vector<uint8_t> frame(1 << 20, 7);
  bool written = true;
  for (int i = 0; i < 8 && written; ++i) written = ended.WriteInput(frame.data(), frame.size());
  EXPECT_FALSE(written);
  EXPECT_EQ(ended.Wait(), 0);

  ChildProcess sleeper("/bin/sh", {"-c", "sleep 30"});
  sleeper.Kill();
  EXPECT_EQ(sleeper.Wait(), -1);
}

TEST(ChildProcess, AProgramThatIsNotThereIsNamed) {
  try {
    ChildProcess child("/no/such/program", {});
    FAIL() << "started";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()).rfind("cannot start /no/such/program: ", 0), 0u) << e.what();
  }
}

TEST(ChildProcess, PassedDescriptorsAreOpenedByTheirPaths) {
  TempDir dir;
  std::vector<int> passed;
  for (const char* name : {"first", "second"})
    passed.push_back(::open(dir.Path(name).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
  ChildProcess child("/bin/sh",
                     {"-c", "printf one > \"$1\"; printf two > \"$2\"", "sh",
                      ChildProcess::PassedPath(0), ChildProcess::PassedPath(1)},
                     passed);
  EXPECT_EQ(AllErrors(child), "");
  EXPECT_EQ(child.Wait(), 0);
  for (const int fd : passed) ::close(fd);
  EXPECT_EQ(ReadAll(dir.Path("first")), "one");
  EXPECT_EQ(ReadAll(dir.Path("second")), "two");
}

TEST(ChildProcess, OnlyRegularFilesThatMayRunAreExecutable) {
  TempDir dir;
  const std::string text = dir.Write("text", "not a program");
  EXPECT_TRUE(IsExecutableFile("/bin/sh"));
  EXPECT_FALSE(IsExecutableFile(text));
  EXPECT_FALSE(IsExecutableFile(dir.Path("")));
  EXPECT_FALSE(IsExecutableFile(dir.Path("missing")));
}

TEST(UniqueFile, EachNameIsNewAndKeepsItsEnding) {
  TempDir dir;
  std::set<std::string> names;
  for (int i = 0; i < 5; ++i) {
    std::string name = dir.Path(".clip.partial-XXXXXX.png");
    ASSERT_EQ(MakeUniqueFile(name, 4), 0);
    EXPECT_NE(name, dir.Path(".clip.partial-XXXXXX.png"));
    EXPECT_EQ(name.substr(name.size() - 4), ".png");
    EXPECT_EQ(name.rfind(dir.Path(".clip.partial-"), 0), 0u);
    EXPECT_TRUE(std::filesystem::is_regular_file(name));
    EXPECT_EQ(std::filesystem::file_size(name), 0u);
    names.insert(name);
  }
  EXPECT_EQ(names.size(), 5u);
}

TEST(UniqueFile, AMissingFolderIsTheReasonGiven) {
  TempDir dir;
  std::string name = dir.Path("missing/x-XXXXXX");
  EXPECT_EQ(MakeUniqueFile(name, 0), ENOENT);
  EXPECT_EQ(name, dir.Path("missing/x-XXXXXX"));
}

TEST(UniqueFile, TheUsualModeIsWhatTheUmaskLeaves) {
  TempDir dir;
  std::string name = dir.Path("x-XXXXXX");
  ASSERT_EQ(MakeUniqueFile(name, 0), 0);
  GiveUsualMode(name);
  const mode_t mask = ::umask(0);
  ::umask(mask);
  struct stat st {};
  ASSERT_EQ(::stat(name.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
}

// Named only once whole: before, the folder shows nothing; after, the file
// has the usual mode and replaces what had its name, a link itself and never
// what it points at.
TEST(UnnamedFile, IsNamedOnlyWhenWholeAndReplacesWhatHadTheName) {
  for (const std::string there : {"nothing", "a file", "a link"}) {
    SCOPED_TRACE(there);
    TempDir dir;
    const std::string target = dir.Path("elsewhere.txt");
    std::ofstream(target) << "the user's own";
    if (there == "a file") std::ofstream(dir.Path("clip.mp4")) << "an earlier clip";
    if (there == "a link") std::filesystem::create_symlink(target, dir.Path("clip.mp4"));
    const std::size_t before = Names(dir.Path("")).size();
    UnnamedFile file;
    ASSERT_EQ(file.Open(dir.Path("")), 0);
    ASSERT_EQ(::write(file.Descriptor(), "frames", 6), 6);
    EXPECT_EQ(Names(dir.Path("")).size(), before);
    ASSERT_EQ(file.Name(dir.Path("clip.mp4")), 0);
    file.Close();
    EXPECT_FALSE(std::filesystem::is_symlink(dir.Path("clip.mp4")));
    EXPECT_EQ(ReadAll(dir.Path("clip.mp4")), "frames");
    EXPECT_EQ(ReadAll(target), "the user's own");
    EXPECT_EQ(Names(dir.Path("")), (std::set<std::string>{"clip.mp4", "elsewhere.txt"}));
    const mode_t mask = ::umask(0);
    ::umask(mask);
    struct stat st {};
    ASSERT_EQ(::stat(dir.Path("clip.mp4").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
  }
  TempDir dir;
  {
    UnnamedFile dropped;
    ASSERT_EQ(dropped.Open(dir.Path("")), 0);
  }
  EXPECT_EQ(Names(dir.Path("")), std::set<std::string>{});
  UnnamedFile nowhere;
  EXPECT_EQ(nowhere.Open(dir.Path("missing")), ENOENT);
}

// Whether a running process has `marker` among its arguments.
bool Running(const std::string& marker) {
  for (const auto& e : std::filesystem::directory_iterator("/proc")) {
    std::ifstream in(e.path() / "cmdline", std::ios::binary);
    const std::string cmdline{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (cmdline.find(marker) != std::string::npos) return true;
  }
  return false;
}

// In a child that a stop signal ends: the files still on the list are
// removed, a released one stays, and the program it started is killed.
TEST(StopSignals, RemoveThePartialFilesOnTheListAndEndThePrograms) {
  TempDir dir;
  for (const char* name : {"listed", "released"}) std::ofstream(dir.Path(name)) << name;
  const std::string marker = "quillmere-test-" + dir.Path("sleeper");
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    CleanUpOnStopSignals();
    const CleanupToken listed = RemoveIfStopped(dir.Path("listed"));
    CleanupToken released = RemoveIfStopped(dir.Path("released"));
    released.Release();
    ChildProcess sleeper("/bin/sh", {"-c", "sleep 60", marker});
    while (!Running(marker)) ::usleep(1000);
    ::raise(SIGTERM);
    ::_exit(0);  // not reached: the signal ends the process
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  EXPECT_FALSE(std::filesystem::exists(dir.Path("listed")));
  EXPECT_TRUE(std::filesystem::exists(dir.Path("released")));
  for (int i = 0; i < 5000 && Running(marker); ++i) ::usleep(1000);
  EXPECT_FALSE(Running(marker));
}

}  // namespace
}  // namespace qm
