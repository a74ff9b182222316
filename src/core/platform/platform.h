// What the core asks of the processor and the operating system, in one
// place: vector instructions, the long double format, the spin-wait hint, the
// monotonic clock, the machine's memory, files read at any offset, folders of
// the user's own and programs started with pipes. Each has a portable
// fallback, and a QM_PORTABLE build uses only those. How much memory is still
// available sits beside this, in available_memory.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#if defined(__SSE2__) && !defined(QM_PORTABLE)
#define QM_HAVE_SSE2 1
#include <emmintrin.h>
#else
#define QM_HAVE_SSE2 0
#endif

#if (defined(__x86_64__) || defined(__i386__)) && !defined(QM_PORTABLE)
#define QM_HAVE_X86_PAUSE 1
#else
#define QM_HAVE_X86_PAUSE 0
#include <thread>
#endif

namespace qm {

// Colour indices are defined in the x87 extended format (a 64-bit
// significand); with another long double a cell whose scaled value lies
// within rounding of an integer, or beyond 2^53, may take another colour.
inline constexpr bool kX87LongDouble = std::numeric_limits<long double>::digits == 64;

// Tells the processor that this thread is waiting in a loop.
inline void CpuRelax() {
#if QM_HAVE_X86_PAUSE
  __builtin_ia32_pause();
#else
  std::this_thread::yield();
#endif
}

// Nanoseconds on a clock that never jumps, and a sleep until a time on it
// that may end early (a signal) or a little late.
int64_t MonotonicNowNs();
void SleepUntilMonotonicNs(int64_t deadline);

// The machine's physical memory in bytes; UINT64_MAX when it cannot be told.
uint64_t PhysicalMemory();

// What tells one version of a file from another without reading it.
struct FileIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
  uint64_t size = 0;
  int64_t modifiedNs = 0;
  // The last change of the file or its attributes: unlike the modification
  // time, nothing a user may call sets it back, so an edit in place whose old
  // modification time is put back still changes it. 0 where it is not known.
  int64_t changedNs = 0;
  auto operator<=>(const FileIdentity&) const = default;
};

// The identity of the regular file at `path`; nothing when there is none or
// it is something else. Only the device and inode tell a file replaced by
// another of the same size and time, and they have no portable form: the
// portable build asks stat() for them too where there is one, and elsewhere
// knows none (both 0). A remote file's is asked of its server (remote_path.h).
std::optional<FileIdentity> IdentityOf(const std::string& path);

// The identity in words, for keys made of it.
std::string IdentityText(const FileIdentity& file);

// Whether the file name `name` matches the shell pattern `pattern` (*, ?
// and [...]; a leading dot only by a dot).
bool NameMatches(const std::string& pattern, const std::string& name);

// 64-bit FNV-1a of `text` from `basis`: the same in every build, for keys
// kept on disk.
uint64_t Fnv1a(std::string_view text, uint64_t basis = 0xcbf29ce484222325ull);

// A file's time is kept to a clock tick of some milliseconds, so a file
// rewritten at the same size within a tick keeps its identity. Only a file
// left alone for a while can be trusted to change identity when it changes.
bool IsSettled(const FileIdentity& file);

// Now, on the clock that stamps a file's modification time.
int64_t FileClockNowNs();

// Tells the system that these bytes of a mapped file are wanted soon; does
// nothing where it cannot be told.
void AdviseWillNeed(const void* data, std::size_t bytes);

// Whether every page of these bytes is in memory now, so that reading them
// waits for no disk; true where the system cannot tell.
bool InMemory(const void* data, std::size_t bytes);
// Brings these bytes of a mapped file into memory, waiting for the disk
// where they are not: for a worker thread, so that others find them there.
void BringIn(const void* data, std::size_t bytes);

// Tells the system that this fresh block is written whole soon, so that it
// may back it with huge pages: one fault for 2 MiB in place of 512. Does
// nothing where it cannot be told.
void AdviseHugePages(void* data, std::size_t bytes);

// A file could not be opened or read; the message is the reason, in lower
// case ("no such file or directory", "it is a directory").
class FileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
// Throws FileError in the system's words for `error`, an errno value.
[[noreturn]] void ThrowFileError(int error);

// A regular file opened for reading pieces at any offset, by several threads
// at once, without keeping its contents in memory. Something that is not a
// regular file (a folder, a named pipe) is refused without waiting on it.
class ReadOnlyFile {
 public:
  explicit ReadOnlyFile(const std::string& path);  // throws FileError
  ~ReadOnlyFile();
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

  // When the file was opened.
  uint64_t Size() const { return identity_.size; }
  const FileIdentity& Identity() const { return identity_; }
  // Up to `n` bytes from `offset` into `dest`: fewer only where the file
  // ends, also when it was cut short since it was opened. Throws FileError.
  std::size_t ReadAt(uint64_t offset, char* dest, std::size_t n) const;
  // The first `bytes` of the file in memory, read only and aligned to a page:
  // mapped where the system can, else read in. Null when that fails. Each is
  // given back with Unmap, also after the file is closed. The bytes never
  // change and reading them never faults: while the file is mapped, another
  // program that opens it for writing or cuts it short waits until the
  // mapping holds a copy of its own; where that cannot be arranged (a file
  // open for writing, a file system that cannot tell), the bytes are read in.
  const char* Map(std::size_t bytes) const;
  static void Unmap(const char* data, std::size_t bytes);

 private:
  friend class PrivateFolder;
  struct Handle;
  ReadOnlyFile(std::unique_ptr<Handle> handle, const FileIdentity& identity);
  std::unique_ptr<Handle> handle_;
  FileIdentity identity_;
};

// A file made new and written front to back, to be renamed into place once
// whole. Errors are errno values, 0 when there is none.
class NewFile {
 public:
  NewFile();
  ~NewFile();
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;

  int Create(const std::string& path);  // fails when the file exists
  int Write(const char* data, std::size_t n);
  int Close();

 private:
  friend class PrivateFolder;
  struct Handle;
  std::unique_ptr<Handle> handle_;
};

// What a stop signal (SIGINT, SIGTERM, SIGHUP) leaves behind once
// CleanUpOnStopSignals has been called: each partial file on the list is
// removed and each program on it killed before the process ends by that
// signal. A token takes its entry off the list when it ends or is released.
class CleanupToken {
 public:
  CleanupToken() = default;
  explicit CleanupToken(int slot) : slot_(slot) {}
  ~CleanupToken() { Release(); }
  CleanupToken(CleanupToken&& other) noexcept;
  CleanupToken& operator=(CleanupToken&& other) noexcept;
  void Release();

 private:
  int slot_ = -1;
};
CleanupToken RemoveIfStopped(const std::string& path);
CleanupToken EndIfStopped(long pid);
void CleanUpOnStopSignals();

// A new file without a name in a folder, given one only once it is whole:
// whatever ends the process before then, even SIGKILL, leaves nothing behind.
// Where the system or the folder's file system has none (O_TMPFILE on
// Linux), Open fails and the caller writes under a hidden name instead.
// Errors are errno values, 0 when there is none.
class UnnamedFile {
 public:
  UnnamedFile() = default;
  ~UnnamedFile();
  UnnamedFile(const UnnamedFile&) = delete;
  UnnamedFile& operator=(const UnnamedFile&) = delete;

  int Open(const std::string& folder);  // "" for the working folder
  bool IsOpen() const { return fd_ >= 0; }
  int Descriptor() const { return fd_; }
  // Names it `path`, in the folder it was made in, with the usual mode of a
  // user's new file, replacing whatever has that name (a link itself, never
  // what it points at).
  int Name(const std::string& path);
  void Close();

 private:
  int fd_ = -1;
};

// A file that appears whole or not at all: written under a hidden name
// beside `path` (".NAME.part-PID"), made new so that a link planted under
// that name is never followed, and renamed over `path` once complete, which
// replaces a link there instead of writing through it. Until committed it is
// removed when this ends, or when a stop signal ends the process. Errors
// are errno values, 0 when there is none.
class WholeFile {
 public:
  explicit WholeFile(std::string path);
  ~WholeFile();
  WholeFile(const WholeFile&) = delete;
  WholeFile& operator=(const WholeFile&) = delete;

  int Open();
  int Write(const char* data, std::size_t n);
  int Commit();  // closes and renames; removes the partial file on failure

 private:
  std::string path_;
  std::string partial_;
  NewFile file_;
  CleanupToken cleanup_;
  bool open_ = false;
};

// A folder for files of the user's own, such as copies of their data that no
// one else may forge or have deleted. It is used only when it is a real folder
// (not a link), belongs to the user and is not writable by group or others;
// missing, it is made with mode 0700. Its files are named by their names in
// it, reached through the folder opened once, never through a link, and only
// the user's own regular files are opened or removed.
class PrivateFolder {
 public:
  // Throws FileError saying why the folder cannot be used ("it is a link").
  explicit PrivateFolder(const std::string& path);
  ~PrivateFolder();
  PrivateFolder(const PrivateFolder&) = delete;
  PrivateFolder& operator=(const PrivateFolder&) = delete;

  const std::string& Path() const { return path_; }

  // Throws FileError, also when the file belongs to another user.
  std::unique_ptr<ReadOnlyFile> Open(const std::string& name) const;
  // A new file that only the user may read; an errno value, 0 when made.
  int Create(const std::string& name, NewFile& file) const;
  int Rename(const std::string& from, const std::string& to) const;  // errno, 0 when done
  // Removes a regular file of the user's own, never a link's target.
  bool Remove(const std::string& name) const;
  // Sets the file's modification time to now.
  void Touch(const std::string& name) const;

  struct Entry {
    std::string name;
    uint64_t bytes = 0;
    int64_t modifiedNs = 0;
  };
  // The regular files of the user's own in it; links are not followed.
  std::vector<Entry> Files() const;

  struct Space {
    uint64_t free = 0;  // for the user
    uint64_t total = 0;
  };
  // Of the file system it is on; none when it cannot be told.
  std::optional<Space> SpaceOf() const;

 private:
  std::optional<Entry> Look(const std::string& name) const;  // a file Files() lists

  std::string path_;
  int fd_ = -1;  // the folder, opened once
};

// This process's number, or a token of its own where there is none.
uint64_t ProcessId();

// Makes a new empty file from `name`, whose six X's before its last `suffix`
// characters are replaced by what no file there has yet, and sets `name` to
// it. The file may be for its owner alone until GiveUsualMode. Returns an errno
// value, 0 when made.
int MakeUniqueFile(std::string& name, int suffix);
// The mode a file the user makes gets (0666 less the umask), where files
// have one.
void GiveUsualMode(const std::string& path);

// Whether `path` is a regular file this process may run.
bool IsExecutableFile(const std::string& path);
// What separates the folders of the PATH variable.
#if defined(_WIN32)
inline constexpr char kPathListSeparator = ';';
#else
inline constexpr char kPathListSeparator = ':';
#endif

// The folder of the running program, "" where it cannot be told.
std::string ProgramFolder();

// Loads the shared library at `path` for the rest of the process and gives
// the address of its `symbol`; null when either fails, with `why` set to the
// system's reason (which names what is missing).
void* LoadModuleSymbol(const std::string& path, const char* symbol, std::string& why);

// A program started from a list of arguments, never through a shell, so each
// argument reaches it as it is. Its standard input is a pipe from us, its
// standard output is discarded and its standard error is a pipe to us. On
// Linux it is killed when the thread that started it ends, even when a
// SIGKILL ends the process, so it must be waited for on that thread (or one
// that lives as long). Where the system cannot start a program so, starting
// one fails.
class ChildProcess {
 public:
  // `passed` are descriptors it gets as 3, 4, ... (PassedPath names them).
  // Throws std::runtime_error ("cannot start PROGRAM: reason").
  ChildProcess(const std::string& program, const std::vector<std::string>& args,
               const std::vector<int>& passed = {});
  // The path by which the program opens passed descriptor `index`.
  static std::string PassedPath(std::size_t index);
  ~ChildProcess();  // kills it if still running
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Writes all of `data` to its input: false once it no longer reads (or
  // its input is closed). A write to a program that has ended fails; it
  // does not end this process.
  bool WriteInput(const uint8_t* data, std::size_t size);
  // Up to `n` bytes of what it writes on standard error, waiting for some;
  // 0 once that is closed. One thread may read while another writes or waits.
  std::size_t ReadErrors(char* buffer, std::size_t n);
  // Closes its input and waits for it to end: its exit status, or -1 when it
  // did not exit by itself. Again later, the same.
  int Wait();
  void Kill();  // ends it now, and waits

 private:
  struct Handle;
  std::unique_ptr<Handle> handle_;
};

}  // namespace qm
