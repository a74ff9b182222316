#include "export/out_folder.h"

#include <stdexcept>
#include <system_error>

namespace qm {

namespace fs = std::filesystem;

void CheckTarget(const fs::path& path, const std::string& what) {
  std::error_code ec;
  if (fs::exists(path, ec) && !fs::is_regular_file(path, ec)) {
    throw std::runtime_error(path.string() + ": cannot write " + what +
                             ": it exists and is not a file");
  }
}

void MakeFolder(const fs::path& dir) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (!ec && !fs::is_directory(dir, ec)) ec = std::make_error_code(std::errc::not_a_directory);
  if (ec) throw std::runtime_error(dir.string() + ": cannot create folder: " + ec.message());
}

}  // namespace qm
