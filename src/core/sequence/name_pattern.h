// The name rule of a run's files: one folder, and the text around the step
// number that every name shares. h-0030.asc and h-0031.asc give "h-" before
// and ".asc" after, so h-0032.asc and h-10000.asc belong to it and h-max.asc
// does not. The step may be decimal, as printf's %g writes it: h-0.25.asc,
// h-1.asc, h-1e+06.asc. Follow takes new files by it; the frames are sorted
// by the step's value.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

class NamePattern {
 public:
  // From the paths of a sequence (existing or not). None when they lie in
  // different folders or their names do not differ only in one number.
  static std::optional<NamePattern> FromPaths(const std::vector<std::string>& paths);

  // `name` is a file name without its folder.
  bool Matches(std::string_view name) const;
  std::string PathOf(std::string_view name) const;
  // The value of the step of a name that matches; none for one that does not.
  std::optional<double> StepOf(std::string_view name) const;

  const std::string& Folder() const { return folder_; }
  const std::string& Prefix() const { return prefix_; }
  const std::string& Suffix() const { return suffix_; }
  // "h-*.asc", for messages.
  std::string Text() const { return prefix_ + "*" + suffix_; }

 private:
  NamePattern(std::string folder, std::string prefix, std::string suffix);
  std::string_view StepText(std::string_view name) const;

  std::string folder_;  // with its trailing separator, or empty for the working folder
  std::string prefix_;
  std::string suffix_;
};

// The folder part of `path`, with its trailing '/', or empty.
std::string FolderOf(std::string_view path);
// The name part of `path`.
std::string_view NameOf(std::string_view path);

}  // namespace qm
