// Which grid source reads a path: each source says whether it reads a file
// from its name and first bytes, in the order given, and the formats it
// offers the Open dialog. A file is looked into once for each version of it.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform/platform.h"
#include "core/raster/grid_source.h"

namespace qm {

class SourceRegistry : public GridSources {
 public:
  // Asked after the sources and before the fallback: a source found only by
  // asking further (a module's).
  using Further = std::function<const GridSource*(const std::string& path, std::string_view start)>;

  // `sources` are asked in turn; the first also reads a file that cannot be
  // read (so that it says why), `fallback` whatever none identifies.
  SourceRegistry(std::vector<const GridSource*> sources, const GridSource& fallback,
                 Further further = nullptr);

  const GridSource& For(const std::string& path) const override;
  std::vector<FileFormat> Formats() const override;
  void KeepFilesOpen(bool keep) const override;
  std::vector<std::string> TakeNotes() const override;

 private:
  const GridSource& Identify(const std::string& path) const;

  std::vector<const GridSource*> sources_;
  const GridSource& fallback_;
  Further further_;
  struct Resolved {
    FileIdentity file;
    const GridSource* source;
  };
  mutable std::mutex mutex_;
  mutable std::map<std::string, Resolved> resolved_;
};

// The first bytes of a file (kIdentifyBytes at most); none when it cannot be
// read as one (a pipe or a device too: never waited on).
inline constexpr std::size_t kIdentifyBytes = 256;
std::optional<std::string> FileStart(const std::string& path);

}  // namespace qm
