// Two ways to read a file at any offset: POSIX pread on one descriptor, and a
// portable stream whose seek and read take turns.
#include <cerrno>
#include <system_error>

#include "core/platform/platform.h"

#if !defined(QM_PORTABLE) && defined(__unix__)
#define QM_HAVE_PREAD 1
#include <fcntl.h>
#include <unistd.h>

#include "core/platform/guarded_map.h"
#include "core/platform/posix_stat.h"
#else
#define QM_HAVE_PREAD 0
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <new>
#endif

namespace qm {

void ThrowFileError(int error) {
  std::string text = std::generic_category().message(error);
  if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z')
    text[0] = static_cast<char>(text[0] - 'A' + 'a');
  throw FileError(text);
}

#if QM_HAVE_PREAD

struct ReadOnlyFile::Handle {
  int fd = -1;
  ~Handle() {
    if (fd >= 0) ::close(fd);
  }
};

namespace {

// The identity of the regular file open as `fd`; throws when it is something else.
FileIdentity CheckedIdentity(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) ThrowFileError(errno);
  if (S_ISDIR(st.st_mode)) throw FileError("it is a directory");
  if (!S_ISREG(st.st_mode)) throw FileError("it is not a regular file");
  return IdentityOfStat(st);
}

}  // namespace

ReadOnlyFile::ReadOnlyFile(const std::string& path) : handle_(std::make_unique<Handle>()) {
  // Non-blocking, so that a named pipe is refused instead of waited on.
  handle_->fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (handle_->fd < 0) ThrowFileError(errno);
  identity_ = CheckedIdentity(handle_->fd);
  ::posix_fadvise(handle_->fd, 0, 0, POSIX_FADV_SEQUENTIAL);
}

std::unique_ptr<ReadOnlyFile> PrivateFolder::Open(const std::string& name) const {
  auto handle = std::make_unique<ReadOnlyFile::Handle>();
  handle->fd = ::openat(fd_, name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
  if (handle->fd < 0) {
    if (errno == ELOOP) throw FileError("it is a link");
    ThrowFileError(errno);
  }
  const FileIdentity identity = CheckedIdentity(handle->fd);
  struct stat st {};
  if (::fstat(handle->fd, &st) != 0 || st.st_uid != ::geteuid())
    throw FileError("it belongs to another user");
  return std::unique_ptr<ReadOnlyFile>(new ReadOnlyFile(std::move(handle), identity));
}

std::size_t ReadOnlyFile::ReadAt(uint64_t offset, char* dest, std::size_t n) const {
  std::size_t got = 0;
  while (got < n) {
    const ssize_t r = ::pread(handle_->fd, dest + got, n - got, static_cast<off_t>(offset + got));
    if (r == 0) break;  // the end, or the file was cut short
    if (r < 0) {
      if (errno == EINTR) continue;
      ThrowFileError(errno);
    }
    got += static_cast<std::size_t>(r);
  }
  return got;
}

const char* ReadOnlyFile::Map(std::size_t bytes) const {
  if (const char* mapped = guarded::Map(handle_->fd, bytes)) return mapped;
  return guarded::ReadIn(handle_->fd, bytes);
}

void ReadOnlyFile::Unmap(const char* data, std::size_t bytes) {
  guarded::Release(data, bytes);
}

#else

struct ReadOnlyFile::Handle {
  mutable std::mutex mutex;
  mutable std::ifstream in;
};

ReadOnlyFile::ReadOnlyFile(const std::string& path) : handle_(std::make_unique<Handle>()) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  if (ec) ThrowFileError(ec.value());
  if (fs::is_directory(status)) throw FileError("it is a directory");
  if (!fs::is_regular_file(status)) throw FileError("it is not a regular file");
  errno = 0;
  handle_->in.open(path, std::ios::binary);
  if (!handle_->in) {
    if (errno != 0) ThrowFileError(errno);
    throw FileError("it cannot be opened");
  }
  const uintmax_t size = fs::file_size(path, ec);
  if (ec) ThrowFileError(ec.value());
  const auto modified = fs::last_write_time(path, ec);
  identity_.size = static_cast<uint64_t>(size);
  if (!ec)
    identity_.modifiedNs = static_cast<int64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(modified.time_since_epoch()).count());
}

std::size_t ReadOnlyFile::ReadAt(uint64_t offset, char* dest, std::size_t n) const {
  std::lock_guard<std::mutex> lock(handle_->mutex);
  std::ifstream& in = handle_->in;
  in.clear();
  in.seekg(static_cast<std::streamoff>(offset));
  if (!in) return 0;  // beyond the end
  in.read(dest, static_cast<std::streamsize>(n));
  if (in.bad()) throw FileError("it cannot be read");
  return static_cast<std::size_t>(in.gcount());
}

namespace {

constexpr std::align_val_t kPage{4096};

}  // namespace

const char* ReadOnlyFile::Map(std::size_t bytes) const {
  auto* data = static_cast<char*>(::operator new(bytes, kPage));
  bool whole = false;
  try {
    whole = ReadAt(0, data, bytes) == bytes;
  } catch (const FileError&) {
  }
  if (whole) return data;
  ::operator delete(data, kPage);
  return nullptr;
}

void ReadOnlyFile::Unmap(const char* data, std::size_t) {
  ::operator delete(const_cast<char*>(data), kPage);
}

// Checked by its name first: the stream opens it by its path again.
std::unique_ptr<ReadOnlyFile> PrivateFolder::Open(const std::string& name) const {
  const std::optional<Entry> entry = Look(name);
  if (!entry) throw FileError("it is a link, or not a file of the user's own");
  return std::make_unique<ReadOnlyFile>(path_ + "/" + name);
}

#endif

ReadOnlyFile::ReadOnlyFile(std::unique_ptr<Handle> handle, const FileIdentity& identity)
    : handle_(std::move(handle)), identity_(identity) {}

ReadOnlyFile::~ReadOnlyFile() = default;

}  // namespace qm
