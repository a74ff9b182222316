#include "core/sources/file_sources.h"

#include "core/asc/ascii_grid_source.h"

namespace qm {

namespace {

class ByPath : public GridSources {
 public:
  const GridSource& For(const std::string&) const override { return ascii_; }

 private:
  AsciiGridSource ascii_;
};

}  // namespace

const GridSources& FileSources() {
  static const ByPath sources;
  return sources;
}

}  // namespace qm
