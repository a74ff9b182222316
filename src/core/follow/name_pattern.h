// The name rule of a followed sequence: one folder, and the text around the
// step number that every name of the sequence shares. h-0030.asc and
// h-0031.asc give "h-" before and ".asc" after, so h-0032.asc and h-10000.asc
// belong to it and h-max.asc does not.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

class NamePattern {
 public:
  // From the paths of a sequence (existing or not). None when they lie in
  // different folders or their names do not differ only in one run of digits.
  static std::optional<NamePattern> FromPaths(const std::vector<std::string>& paths);

  // `name` is a file name without its folder.
  bool Matches(std::string_view name) const;
  std::string PathOf(std::string_view name) const;

  const std::string& Folder() const { return folder_; }
  const std::string& Prefix() const { return prefix_; }
  const std::string& Suffix() const { return suffix_; }
  // "h-*.asc", for messages.
  std::string Text() const { return prefix_ + "*" + suffix_; }

 private:
  NamePattern(std::string folder, std::string prefix, std::string suffix);

  std::string folder_;  // with its trailing separator, or empty for the working folder
  std::string prefix_;
  std::string suffix_;
};

// The folder part of `path`, with its trailing '/', or empty.
std::string FolderOf(std::string_view path);
// The name part of `path`.
std::string_view NameOf(std::string_view path);

}  // namespace qm
