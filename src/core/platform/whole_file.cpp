// A file renamed into place once whole, from portable calls only: the
// partial file is made new (NewFile), rename replaces whatever is at the
// final name, a link included, without following it.
#include <cerrno>
#include <cstdio>

#include "core/platform/platform.h"

namespace qm {

namespace {

std::string PartialName(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::size_t at = slash == std::string::npos ? 0 : slash + 1;
  return path.substr(0, at) + "." + path.substr(at) + ".part-" + std::to_string(ProcessId());
}

}  // namespace

WholeFile::WholeFile(std::string path) : path_(std::move(path)), partial_(PartialName(path_)) {}

WholeFile::~WholeFile() {
  if (!open_) return;
  file_.Close();
  std::remove(partial_.c_str());
}

int WholeFile::Open() {
  cleanup_ = RemoveIfStopped(partial_);
  int error = file_.Create(partial_);
  // One left by an earlier process of the same number: removing a link
  // removes the link alone, and another user's file in a shared folder
  // cannot be removed, so that is refused.
  if (error == EEXIST && std::remove(partial_.c_str()) == 0) error = file_.Create(partial_);
  open_ = error == 0;
  if (!open_) cleanup_.Release();
  return error;
}

int WholeFile::Write(const char* data, std::size_t n) {
  return file_.Write(data, n);
}

int WholeFile::Commit() {
  int error = file_.Close();
  if (error == 0 && std::rename(partial_.c_str(), path_.c_str()) != 0)
    error = errno != 0 ? errno : EIO;
  if (error != 0) {
    std::remove(partial_.c_str());
  }
  open_ = false;
  cleanup_.Release();
  return error;
}

}  // namespace qm
