// What tells one version of a file from another without reading it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace qm {

struct FileIdentity {
  uint64_t Size = 0;
  int64_t MtimeNs = 0;
  uint64_t Inode = 0;
  uint64_t Device = 0;
  // The change time: an edit in place whose old modification time is put
  // back still changes it.
  int64_t CtimeNs = 0;

  bool operator==(const FileIdentity&) const = default;
};

// The identity in words, for keys made of it.
std::string IdentityText(const FileIdentity& file);

// None when the file cannot be looked at.
std::optional<FileIdentity> IdentityOf(const std::string& path);

// A file's time is kept to a clock tick of some milliseconds, so a file
// rewritten at the same size within a tick keeps its identity. Only a file
// left alone for a while can be trusted to change identity when it changes.
bool IsSettled(const FileIdentity& file);

}  // namespace qm
