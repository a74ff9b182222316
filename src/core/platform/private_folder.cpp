// A folder of the user's own, through its descriptor and the *at calls, so
// that neither the folder nor a file in it is ever reached through a link.
// Owners and modes need POSIX wherever there is POSIX, also in the portable
// build: nothing portable tells whose a folder is.
#include <cerrno>
#include <filesystem>

#include "core/platform/platform.h"

#if defined(__unix__)
#include <dirent.h>
#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "core/platform/posix_stat.h"
#endif

namespace qm {

#if defined(__unix__)

PrivateFolder::PrivateFolder(const std::string& path) : path_(path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::create_directories(fs::path(path).parent_path(), ec);
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) ThrowFileError(errno);
  fd_ = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd_ < 0) {
    const int error = errno;
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) throw FileError("it is a link");
    if (error == ENOTDIR) throw FileError("it is not a folder");
    ThrowFileError(error);
  }
  struct stat st {};
  const char* refusal = nullptr;
  if (::fstat(fd_, &st) != 0) {
    refusal = "it cannot be looked at";
  } else if (st.st_uid != ::geteuid()) {
    refusal = "it belongs to another user";
  } else if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    refusal = "other users may write in it";
  }
  if (refusal) {
    ::close(fd_);
    throw FileError(refusal);
  }
}

PrivateFolder::~PrivateFolder() {
  if (fd_ >= 0) ::close(fd_);
}

int PrivateFolder::Rename(const std::string& from, const std::string& to) const {
  return ::renameat(fd_, from.c_str(), fd_, to.c_str()) == 0 ? 0 : errno;
}

std::optional<PrivateFolder::Entry> PrivateFolder::Look(const std::string& name) const {
  struct stat st {};
  if (::fstatat(fd_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
      st.st_uid != ::geteuid())
    return std::nullopt;
  return Entry{name, static_cast<uint64_t>(st.st_size), Nanoseconds(st.st_mtim)};
}

bool PrivateFolder::Remove(const std::string& name) const {
  // Whatever replaces the file meanwhile, unlinkat removes a name in this
  // folder, never what it points to.
  return Look(name) && ::unlinkat(fd_, name.c_str(), 0) == 0;
}

void PrivateFolder::Touch(const std::string& name) const {
  ::utimensat(fd_, name.c_str(), nullptr, AT_SYMLINK_NOFOLLOW);
}

std::vector<PrivateFolder::Entry> PrivateFolder::Files() const {
  std::vector<Entry> files;
  const int listing = ::openat(fd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return files;
  DIR* dir = ::fdopendir(listing);
  if (!dir) {
    ::close(listing);
    return files;
  }
  while (const dirent* e = ::readdir(dir)) {
    if (e->d_type != DT_REG && e->d_type != DT_UNKNOWN) continue;
    if (std::optional<Entry> entry = Look(e->d_name)) files.push_back(std::move(*entry));
  }
  ::closedir(dir);
  return files;
}

std::optional<PrivateFolder::Space> PrivateFolder::SpaceOf() const {
  struct statvfs fs {};
  if (::fstatvfs(fd_, &fs) != 0) return std::nullopt;
  return Space{static_cast<uint64_t>(fs.f_bavail) * fs.f_frsize,
               static_cast<uint64_t>(fs.f_blocks) * fs.f_frsize};
}

#else

// Without owners, only links and the folder's kind are told.
PrivateFolder::PrivateFolder(const std::string& path) : path_(path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::create_directories(path, ec);
  const fs::file_status status = fs::symlink_status(path, ec);
  if (ec) ThrowFileError(ec.value());
  if (fs::is_symlink(status)) throw FileError("it is a link");
  if (!fs::is_directory(status)) throw FileError("it is not a folder");
}

PrivateFolder::~PrivateFolder() = default;

int PrivateFolder::Rename(const std::string& from, const std::string& to) const {
  std::error_code ec;
  std::filesystem::rename(path_ + "/" + from, path_ + "/" + to, ec);
  return ec.value();
}

std::optional<PrivateFolder::Entry> PrivateFolder::Look(const std::string& name) const {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path path = fs::path(path_) / name;
  if (!fs::is_regular_file(fs::symlink_status(path, ec)) || ec) return std::nullopt;
  const std::optional<FileIdentity> file = IdentityOf(path.string());
  if (!file) return std::nullopt;
  return Entry{name, file->size, file->modifiedNs};
}

bool PrivateFolder::Remove(const std::string& name) const {
  std::error_code ec;
  return Look(name) && std::filesystem::remove(std::filesystem::path(path_) / name, ec);
}

void PrivateFolder::Touch(const std::string& name) const {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (Look(name)) fs::last_write_time(fs::path(path_) / name, fs::file_time_type::clock::now(), ec);
}

std::vector<PrivateFolder::Entry> PrivateFolder::Files() const {
  std::vector<Entry> files;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(path_, ec))
    if (std::optional<Entry> entry = Look(e.path().filename().string()))
      files.push_back(std::move(*entry));
  return files;
}

std::optional<PrivateFolder::Space> PrivateFolder::SpaceOf() const {
  std::error_code ec;
  const std::filesystem::space_info space = std::filesystem::space(path_, ec);
  if (ec) return std::nullopt;
  return Space{static_cast<uint64_t>(space.available), static_cast<uint64_t>(space.capacity)};
}

#endif

}  // namespace qm
