#include "core/meshfiles/sms_format.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <unordered_map>

#include "core/raster/grid_file.h"
#include "core/text/ascii_case.h"

namespace qm {

namespace {

// A line cut into words, numbers read in the C locale.
class Words {
 public:
  explicit Words(std::string_view line) {
    std::size_t at = 0;
    while (at < line.size()) {
      while (at < line.size() && (line[at] == ' ' || line[at] == '\t' || line[at] == '\r')) ++at;
      std::size_t end = at;
      while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r') ++end;
      if (end > at) words_.push_back(line.substr(at, end - at));
      at = end;
    }
  }
  std::size_t Size() const { return words_.size(); }
  std::string_view operator[](std::size_t i) const { return words_[i]; }
  template <typename T>
  bool Number(std::size_t i, T& value) const {
    if (i >= words_.size()) return false;
    const std::string_view w = words_[i];
    const auto [end, error] = std::from_chars(w.data(), w.data() + w.size(), value);
    return error == std::errc() && end == w.data() + w.size();
  }

 private:
  std::vector<std::string_view> words_;
};

std::string LineFault(const std::string& name, uint64_t line, const std::string& what) {
  return name + " line " + std::to_string(line) + ": " + what;
}

// Cards of elements this viewer does not draw, and their node counts.
int OtherElementNodes(std::string_view card) {
  if (card == "E6T") return 6;
  if (card == "E8Q") return 8;
  if (card == "E9Q") return 9;
  return 0;
}

std::string Stem(const std::filesystem::path& path) {
  return AsciiLower(path.stem().string());
}

}  // namespace

MeshLayout ReadTwoDm(const std::string& path, const std::string& name) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw GridError(name + " cannot be opened");
  std::vector<double> x, y;
  std::vector<float> z;
  std::unordered_map<int64_t, int32_t> nodeOf;
  std::vector<int64_t> faceIds;  // each element's nodes by their ids, in turn
  std::vector<uint8_t> sizes;
  std::vector<uint64_t> faceLines;
  std::string line;
  for (uint64_t number = 1; std::getline(in, line); ++number) {
    const Words words(line);
    if (words.Size() == 0) continue;
    const std::string_view card = words[0];
    if (card == "ND") {
      int64_t id = 0;
      double nx = 0, ny = 0, nz = 0;
      if (!words.Number(1, id) || !words.Number(2, nx) || !words.Number(3, ny) ||
          !words.Number(4, nz))
        throw GridError(LineFault(name, number, "a node needs its number, x, y and z"));
      if (!nodeOf.emplace(id, static_cast<int32_t>(x.size())).second)
        throw GridError(LineFault(name, number, "node " + std::to_string(id) + " comes twice"));
      x.push_back(nx);
      y.push_back(ny);
      z.push_back(static_cast<float>(nz));
    } else if (card == "E3T" || card == "E4Q") {
      const std::size_t count = card == "E3T" ? 3 : 4;
      for (std::size_t k = 0; k < count; ++k) {
        int64_t node = 0;
        if (!words.Number(2 + k, node))
          throw GridError(
              LineFault(name, number,
                        std::string(card) + " needs " + std::to_string(count) + " node numbers"));
        faceIds.push_back(node);
      }
      sizes.push_back(static_cast<uint8_t>(count));
      faceLines.push_back(number);
    } else if (const int other = OtherElementNodes(card)) {
      throw GridError(LineFault(name, number,
                                "an " + std::string(card) + " element has " +
                                    std::to_string(other) +
                                    " nodes; only E3T and E4Q elements are read"));
    }
  }
  if (sizes.empty()) throw GridError(name + " holds no E3T or E4Q elements");
  std::vector<int32_t> nodes;
  nodes.reserve(faceIds.size());
  std::size_t at = 0;
  for (std::size_t f = 0; f < sizes.size(); ++f) {
    for (std::size_t k = 0; k < sizes[f]; ++k, ++at) {
      const auto found = nodeOf.find(faceIds[at]);
      if (found == nodeOf.end())
        throw GridError(LineFault(name, faceLines[f],
                                  "element " + std::to_string(f + 1) + " points at node " +
                                      std::to_string(faceIds[at]) +
                                      ", which the mesh does not have"));
      nodes.push_back(found->second);
    }
  }
  MeshLayout layout;
  try {
    layout.mesh = Mesh(std::move(x), std::move(y), nodes, sizes);
  } catch (const MeshFault& fault) {
    throw GridError(name + ": " + fault.what());
  }
  layout.bed = std::move(z);
  layout.steps = 1;
  return layout;
}

std::string MeshOfDataset(const std::string& path, const std::string& name) {
  namespace fs = std::filesystem;
  const fs::path dataset(path);
  const std::string stem = Stem(dataset);
  std::error_code error;
  fs::path best;
  std::size_t bestLength = 0, meshes = 0;
  fs::path only;
  for (const auto& entry :
       fs::directory_iterator(dataset.parent_path().empty() ? "." : dataset.parent_path(), error)) {
    if (AsciiLower(entry.path().extension().string()) != ".2dm") continue;
    ++meshes;
    only = entry.path();
    const std::string meshStem = Stem(entry.path());
    if (stem.starts_with(meshStem) && meshStem.size() > bestLength) {
      best = entry.path();
      bestLength = meshStem.size();
    }
  }
  if (!best.empty()) return best.string();
  if (meshes == 1) return only.string();
  throw GridError(name + ": no .2dm mesh beside it whose name starts its own");
}

bool SmsFormat::Reads(const std::string& path, std::string_view start) const {
  if (NameEnds(path, ".2dm")) return true;
  const Words words(start.substr(0, start.find('\n')));
  return NameEnds(path, ".dat") && words.Size() > 0 && words[0] == "DATASET";
}

MeshLayout SmsFormat::ReadLayout(const std::string& path, const std::string& name) const {
  if (NameEnds(path, ".2dm")) return ReadTwoDm(path, name);
  const std::string meshPath = MeshOfDataset(path, name);
  MeshLayout layout = ReadTwoDm(meshPath, DisplayName(meshPath));
  layout.steps = 0;
  std::ifstream in(path, std::ios::binary);
  if (!in) throw GridError(name + " cannot be opened");
  std::string line;
  int64_t values = -1, elements = -1;
  bool vector = false, begun = false;
  std::string units = "hours";
  const auto nodeCount = static_cast<int64_t>(layout.mesh.NodeCount());
  for (uint64_t number = 1;; ++number) {
    const auto at = static_cast<uint64_t>(in.tellg());
    if (!std::getline(in, line)) break;
    const Words words(line);
    if (words.Size() == 0) continue;
    const std::string_view card = words[0];
    if (card == "BEGSCL" || card == "BEGVEC") {
      if (begun) throw GridError(LineFault(name, number, "a second dataset; one per file is read"));
      begun = true;
      vector = card == "BEGVEC";
    } else if (card == "ND") {
      if (!words.Number(1, values)) throw GridError(LineFault(name, number, "ND needs a count"));
      if (values != nodeCount)
        throw GridError(name + " has " + std::to_string(values) + " values a step, but its mesh " +
                        DisplayName(meshPath) + " has " + std::to_string(nodeCount) + " nodes");
    } else if (card == "NC") {
      if (!words.Number(1, elements)) throw GridError(LineFault(name, number, "NC needs a count"));
    } else if (card == "TIMEUNITS" && words.Size() > 1) {
      units = AsciiLower(words[1]);
    } else if (card == "TS") {
      int istat = 0;
      double time = 0;
      if (!words.Number(1, istat) || !words.Number(2, time))
        throw GridError(LineFault(name, number, "TS needs its status flag and its time"));
      if (values < 0) throw GridError(LineFault(name, number, "a step before ND"));
      if (istat != 0 && elements != layout.mesh.FaceCount())
        throw GridError(name + " flags " + std::to_string(elements) +
                        " elements, but its mesh has " + std::to_string(layout.mesh.FaceCount()));
      layout.stepAt.push_back(at);
      layout.times.push_back(time);
      // Skipped now; ReadDepth reads the step's lines.
      const uint64_t skip =
          static_cast<uint64_t>(values) + (istat != 0 ? static_cast<uint64_t>(elements) : 0);
      for (uint64_t k = 0; k < skip; ++k, ++number)
        if (!std::getline(in, line))
          throw GridError(name + ": step " + std::to_string(layout.stepAt.size()) +
                          " ends before its values");
    }
  }
  if (!begun || layout.stepAt.empty())
    throw GridError(name + " holds no BEGSCL or BEGVEC dataset with steps");
  layout.steps = static_cast<int32_t>(layout.stepAt.size());
  layout.timeUnits = units;
  layout.vector = vector;
  layout.velocity = vector;
  layout.bedIsGround = true;  // the .2dm's elevations; a .2dm alone is its own frame
  return layout;
}

namespace {

// A step of a .dat as its lines hold it: the first (or only) component per
// node, the second of a vector, the elements' flags when it has them.
struct DatStep {
  MeshStep first;
  std::vector<float> second;
};

DatStep ReadDatStep(const std::string& path, const std::string& name, const MeshLayout& layout,
                    int32_t step) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw GridError(name + " cannot be opened");
  in.seekg(static_cast<std::streamoff>(layout.stepAt[static_cast<std::size_t>(step)]));
  std::string line;
  std::getline(in, line);
  const Words ts(line);
  int istat = 0;
  if (ts.Size() < 3 || ts[0] != "TS" || !ts.Number(1, istat))
    throw GridError(name + ": step " + std::to_string(step + 1) + " has moved; the file changed");
  DatStep out;
  const auto faces = static_cast<std::size_t>(layout.mesh.FaceCount());
  const auto nodes = static_cast<std::size_t>(layout.mesh.NodeCount());
  if (istat != 0) {
    out.first.active.resize(faces);
    for (std::size_t f = 0; f < faces; ++f) {
      int flag = 0;
      if (!std::getline(in, line) || !Words(line).Number(0, flag))
        throw GridError(name + ": step " + std::to_string(step + 1) + ": element " +
                        std::to_string(f + 1) + " has no status flag");
      out.first.active[f] = flag != 0;
    }
  }
  out.first.values.resize(nodes);
  if (layout.vector) out.second.resize(nodes);
  for (std::size_t n = 0; n < nodes; ++n) {
    if (!std::getline(in, line))
      throw GridError(name + ": step " + std::to_string(step + 1) + " ends at node " +
                      std::to_string(n + 1));
    const Words words(line);
    float a = 0, b = 0;
    if (!words.Number(0, a))
      throw GridError(name + ": step " + std::to_string(step + 1) + ": node " +
                      std::to_string(n + 1) + " has no value");
    if (layout.vector) {
      if (!words.Number(1, b))
        throw GridError(name + ": step " + std::to_string(step + 1) + ": node " +
                        std::to_string(n + 1) + " has one component of two");
      out.second[n] = b;
    }
    out.first.values[n] = a;
  }
  return out;
}

}  // namespace

MeshStep SmsFormat::ReadDepth(const std::string& path, const std::string& name,
                              const MeshLayout& layout, int32_t step) const {
  if (NameEnds(path, ".2dm")) return {layout.bed, {}};
  DatStep read = ReadDatStep(path, name, layout, step);
  // A vector's value is drawn as its length.
  if (layout.vector)
    for (std::size_t n = 0; n < read.second.size(); ++n)
      read.first.values[n] = std::hypot(read.first.values[n], read.second[n]);
  return std::move(read.first);
}

// A vector dataset's components are its velocity x and y.
std::array<std::vector<float>, 2> SmsFormat::ReadVelocity(const std::string& path,
                                                          const std::string& name,
                                                          const MeshLayout& layout,
                                                          int32_t step) const {
  if (!layout.vector) throw GridError(name + " holds no velocity");
  DatStep read = ReadDatStep(path, name, layout, step);
  return {std::move(read.first.values), std::move(read.second)};
}

}  // namespace qm
