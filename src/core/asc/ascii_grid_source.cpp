#include "core/asc/ascii_grid_source.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "core/asc/grid_read_tuning.h"
#include "core/asc/grid_reader.h"
#include "core/text/ascii_case.h"

namespace qm {

GridHeader AsciiGridSource::ReadHeader(const std::string& path) const {
  return ReadGridHeader(path);
}

GridFile AsciiGridSource::Read(const std::string& path, const ReadOptions& options) const {
  return ReadGrid(path, options);
}

uint64_t AsciiGridSource::InputBytes(const std::string& path) const {
  return GridFileSize(path);
}

KnownHeader AsciiGridSource::ReadKnownHeader(const std::string& path, const FrameKey&) const {
  return ReadGridKnownHeader(path);
}

std::string AsciiGridSource::CrsWkt(const std::string& path) const {
  std::filesystem::path base(path);
  if (AsciiLower(base.extension().string()) == ".gz") base.replace_extension();
  // Files copied from old Windows tools have their names in capitals.
  std::vector<std::filesystem::path> prjs;
  for (const char* prj : {".prj", ".PRJ"}) {
    prjs.push_back(std::filesystem::path(base).replace_extension(prj));
    prjs.push_back(base.string() + prj);
  }
  for (const std::filesystem::path& prj : prjs) {
    std::ifstream in(prj, std::ios::binary);
    if (!in) continue;
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Writers put blank lines before and after it; blanks alone name no system.
    const std::size_t from = text.find_first_not_of(" \t\r\n");
    if (from != std::string::npos)
      return text.substr(from, text.find_last_not_of(" \t\r\n") - from + 1);
  }
  return "";
}

bool AsciiGridSource::IsPlainText(const std::string& path) const {
  std::ifstream in(path, std::ios::binary);
  char mark[2] = {};
  in.read(mark, sizeof mark);
  return !(in.gcount() == 2 && static_cast<unsigned char>(mark[0]) == 0x1f &&
           static_cast<unsigned char>(mark[1]) == 0x8b);
}

uint64_t AsciiGridSource::HeldWhileReading(uint64_t inputBytes, std::size_t threads) const {
  // One block at a time on one thread; a pool holds a chunk per thread.
  const ReadTuning tuning;
  const uint64_t window = std::max<uint64_t>(
      tuning.blockBytes, uint64_t{std::max<std::size_t>(threads, 1)} * tuning.chunkBytes);
  return std::min(inputBytes, window);
}

}  // namespace qm
