#include "core/sequence/run_quantities.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <map>
#include <set>
#include <system_error>
#include <utility>

#include "core/raster/cell_rule.h"
#include "core/raster/grid_geometry.h"
#include "core/raster/no_data.h"

namespace qm {

namespace {

constexpr float kNone = std::numeric_limits<float>::quiet_NaN();

std::string Lower(Quantity q) {
  std::string title(QuantityTitle(q));
  title[0] = static_cast<char>(title[0] - 'A' + 'a');
  return title;
}

// The cells with every no-data cell NaN: what a quantity's picture takes.
QuantityCells WithNaN(const Grid& cells, float noData) {
  auto out = std::make_shared<Grid>(cells.Cols(), cells.Rows());
  const float* in = cells.Data();
  float* to = out->Data();
  for (std::size_t i = 0; i < cells.CellCount(); ++i)
    to[i] = HasData(in[i], noData) ? in[i] : kNone;
  return out;
}

bool IsVelocity(Quantity q) {
  return q == Quantity::VelocityX || q == Quantity::VelocityY || q == Quantity::Speed;
}

bool LiesAs(const GridHeader& a, const GridHeader& b) {
  return GridGeometry::Of(a) == GridGeometry::Of(b);
}

std::string SizeText(const GridHeader& h) {
  return std::to_string(h.Cols) + " x " + std::to_string(h.Rows);
}

}  // namespace

std::vector<std::string> FrameFilesOf(std::span<const std::string> chosen) {
  const RunQuantityFiles run = FilesOfRun(chosen, {});
  std::vector<std::string> paths;
  paths.reserve(run.frames.size());
  for (const QuantityFiles& f : run.frames) paths.push_back(f.Of(run.primary));
  return paths;
}

std::vector<std::string> FilesBeside(std::span<const std::string> paths) {
  namespace fs = std::filesystem;
  std::set<std::string> folders;
  for (const std::string& path : paths) {
    const std::size_t slash = path.rfind('/');
    folders.insert(slash == std::string::npos ? std::string() : path.substr(0, slash + 1));
  }
  std::vector<std::string> files;
  for (const std::string& folder : folders) {
    std::error_code error;
    for (fs::directory_iterator it(folder.empty() ? "." : folder, error), end; !error && it != end;
         it.increment(error)) {
      std::error_code kind;
      if (it->is_regular_file(kind)) files.push_back(folder + it->path().filename().string());
    }
  }
  return files;
}

RunQuantities::RunQuantities(Quantity primary, const GridHeader& frames, FrameInputs inputs,
                             const GridSources& sources)
    : primary_(primary), sources_(&sources), inputs_(std::move(inputs)), frames_(frames) {}

RunQuantities RunQuantities::Read(const RunQuantityFiles& files, const GridHeader& frames,
                                  FrameInputs inputs, const GridSources& sources) {
  RunQuantities r(files.primary, frames, std::move(inputs), sources);
  if (files.frames.size() != static_cast<std::size_t>(r.inputs_.count)) return r;
  for (Quantity q : kQuantities) {
    if (q == r.primary_) continue;
    const auto locate = [&](std::size_t i) {
      const QuantityFiles& f = files.frames[i];
      Source source;
      source.path = f.Of(q);
      // A "velocity" file: its two bands are vx and vy, or its one is speed.
      const bool band = source.path.empty() && f.velocityBands && q != Quantity::Speed;
      if (band) source.path = f.Of(Quantity::Speed);
      if (source.path.empty() || !f.velocityBands || !(band || q == Quantity::Speed)) return source;
      const std::vector<FrameRef> bands = sources.For(source.path).FramesIn(source.path, "");
      if (bands.size() != (q == Quantity::Speed ? 1u : 2u)) return Source{};
      source.key = bands[q == Quantity::VelocityY ? 1 : 0].key;
      return source;
    };
    const auto missing = [q](std::size_t) {
      return IsVelocity(q) && q != Quantity::Speed
                 ? "no velocity beside it (no " + std::string(QuantityName(q)) +
                       " file of its name)"
                 : "no " + Lower(q) + " beside it";
    };
    r.Take(q, locate, missing);
  }
  r.RangeAll();
  return r;
}

RunQuantities RunQuantities::ReadVariables(std::span<const FrameRef> frames,
                                           const GridHeader& georef, FrameInputs inputs,
                                           const GridSources& sources) {
  if (frames.empty() || frames.front().key.variable.empty())
    return RunQuantities(Quantity::Depth, georef, std::move(inputs), sources);
  const std::string& path = frames.front().path;
  const std::string& own = frames.front().key.variable;
  const GridSource& reader = sources.For(path);
  std::vector<VariableName> names;
  for (std::string& v : reader.Variables(path))
    names.push_back(VariableName{v, reader.StandardName(path, v)});
  std::array<std::string, kQuantities.size()> found = QuantityVariables(names);
  Quantity primary = Quantity::Depth;  // a variable of no known name is depth, as a file is
  for (Quantity q : kQuantities)
    if (found[Index(q)] == own) primary = q;
  RunQuantities r(primary, georef, std::move(inputs), sources);
  for (Quantity q : kQuantities) {
    const std::string& variable = found[Index(q)];
    if (q == primary || variable.empty() || variable == own) continue;
    std::map<std::string, std::size_t> steps;  // of the variable, in each file
    const auto locate = [&](std::size_t i) {
      const FrameRef& frame = frames[i];
      auto [at, fresh] = steps.try_emplace(frame.path, 0);
      if (fresh) at->second = sources.For(frame.path).FramesIn(frame.path, variable).size();
      Source source;
      if (static_cast<std::size_t>(frame.key.index) >= at->second) return source;
      source.path = frame.path;
      source.key.index = frame.key.index;
      source.key.variable = variable;
      return source;
    };
    const auto missing = [&](std::size_t) {
      return "its variable " + variable + " has no such step";
    };
    r.Take(q, locate, missing);
  }
  r.RangeAll();
  return r;
}

void RunQuantities::Note(Quantity q, const std::string& why) {
  whyNot_[Index(q)] = why + "; " + Lower(q) + " is not shown";
  notes_.push_back(whyNot_[Index(q)]);
}

void RunQuantities::Take(Quantity q, const Locate& locate, const Missing& missing) {
  const auto count = static_cast<std::size_t>(inputs_.count);
  Sources found(count);
  std::size_t have = 0;
  std::optional<std::size_t> lacking;
  for (std::size_t i = 0; i < count; ++i) {
    try {
      Source source = locate(i);
      if (source.path.empty()) {
        if (!lacking) lacking = i;
        continue;
      }
      const GridSource& reader = sources_->For(source.path);
      const GridHeader header = reader.ReadFrameHeader(source.path, source.key);
      if (!LiesAs(header, frames_)) {
        const std::string frame = i < inputs_.names.size() ? inputs_.names[i] : "the frame";
        const std::string name = reader.Name(source.path);
        if (header.Cols != frames_.Cols || header.Rows != frames_.Rows)
          return Note(q, name + ": " + SizeText(header) + " cells, but its " + Lower(primary_) +
                             " " + frame + " has " + SizeText(frames_));
        return Note(q, name + ": placed elsewhere than its " + Lower(primary_) + " " + frame +
                           " (another corner or cell size)");
      }
      found[i] = std::move(source);
      ++have;
    } catch (const GridError& e) {
      return Note(q, e.what());
    }
  }
  if (have == 0) return;
  if (lacking) {
    const std::string frame = *lacking < inputs_.names.size() ? inputs_.names[*lacking] : "a frame";
    return Note(q, frame + ": " + missing(*lacking));
  }
  read_[Index(q)] = std::move(found);
}

std::string RunQuantities::WhyNot(Quantity q) const {
  return whyNot_[Index(q)];
}

void RunQuantities::RangeAll() {
  const int32_t count = FrameCount();
  GridHeader none;  // NaN is every cell's no data now
  for (Quantity q : kQuantities) {
    ValueRange& range = ranges_[Index(q)];
    range = q == primary_ ? inputs_.ownRange : ValueRange{};
    if (!Has(q) || q == primary_) continue;
    try {
      for (int32_t k = 0; k < count; ++k) ScanGridRange(*CellsOf(q, k), none, range);
    } catch (const std::runtime_error& e) {  // a file changed or gone since
      Note(q, e.what());
      read_[Index(q)].clear();
      range = ValueRange{};
    }
  }
}

int32_t RunQuantities::FrameCount() const {
  for (const Sources& s : read_)
    if (!s.empty()) return static_cast<int32_t>(s.size());
  return inputs_.count;
}

bool RunQuantities::Has(Quantity q) const {
  if (q == primary_ ? inputs_.count > 0 : !read_[Index(q)].empty()) return true;
  if (q == Quantity::Speed) return Has(Quantity::VelocityX) && Has(Quantity::VelocityY);
  if (q == Quantity::Depth) return Has(Quantity::Level) && inputs_.terrain != nullptr;
  return false;
}

std::vector<Quantity> RunQuantities::Available() const {
  std::vector<Quantity> there;
  for (Quantity q : kQuantities)
    if (Has(q)) there.push_back(q);
  return there;
}

Quantity RunQuantities::Default() const {
  return Has(Quantity::Depth) ? Quantity::Depth : primary_;
}

ValueRange RunQuantities::Range(Quantity q) const {
  return ranges_[Index(q)];
}

QuantityCells RunQuantities::CellsOf(Quantity q, int32_t k) const {
  if (!Has(q) || k < 0 || k >= FrameCount()) return nullptr;
  {
    const std::lock_guard lock(*mutex_);
    const Recent& recent = recent_[Index(q)];
    if (recent.k == k && recent.cells) return recent.cells;
  }
  QuantityCells cells;
  if (q == primary_)
    cells = WithNaN(*inputs_.frame(k), inputs_.frameNoData(k));
  else if (!read_[Index(q)].empty())
    cells = ReadCells(q, k);
  else
    cells = Derive(q, k);
  if (IsVelocity(q) && !read_[Index(q)].empty()) cells = Wet(std::move(cells), k);
  if (q == primary_ && IsVelocity(q)) cells = Wet(std::move(cells), k);
  const std::lock_guard lock(*mutex_);
  recent_[Index(q)] = Recent{k, cells};
  return cells;
}

VelocityCells RunQuantities::VelocityOf(int32_t k) const {
  if (!Has(Quantity::VelocityX) || !Has(Quantity::VelocityY)) return {};
  VelocityCells v{CellsOf(Quantity::VelocityX, k), CellsOf(Quantity::VelocityY, k)};
  if (!v.vx || !v.vy) return {};
  // A direction needs both components.
  const std::size_t n = v.vx->CellCount();
  const auto half = [&](std::size_t i) {
    return std::isnan(v.vx->Data()[i]) != std::isnan(v.vy->Data()[i]);
  };
  std::size_t i = 0;
  while (i < n && !half(i)) ++i;
  if (i == n) return v;
  auto vx = std::make_shared<Grid>(v.vx->Cols(), v.vx->Rows());
  auto vy = std::make_shared<Grid>(v.vy->Cols(), v.vy->Rows());
  std::copy(v.vx->Data(), v.vx->Data() + n, vx->Data());
  std::copy(v.vy->Data(), v.vy->Data() + n, vy->Data());
  for (; i < n; ++i)
    if (half(i)) vx->Data()[i] = vy->Data()[i] = kNone;
  return {std::move(vx), std::move(vy)};
}

QuantityCells RunQuantities::ReadCells(Quantity q, int32_t k) const {
  const Source& source = read_[Index(q)][static_cast<std::size_t>(k)];
  const GridSource& reader = sources_->For(source.path);
  const GridFile file = reader.ReadFrame(source.path, source.key, ReadOptions{});
  if (!LiesAs(file.header, frames_))
    throw GridError(reader.Name(source.path) + ": " + SizeText(file.header) +
                    " cells now, not as the frames (" + SizeText(frames_) + ")");
  return WithNaN(file.grid, NoDataOrNaN(NoDataCell(file.header)));
}

QuantityCells RunQuantities::Derive(Quantity q, int32_t k) const {
  auto out = std::make_shared<Grid>(frames_.Cols, frames_.Rows);
  std::span<float> to(out->Data(), out->CellCount());
  const auto cells = [](const QuantityCells& g) {
    return std::span<const float>(g->Data(), g->CellCount());
  };
  if (q == Quantity::Speed) {
    const QuantityCells vx = CellsOf(Quantity::VelocityX, k);
    const QuantityCells vy = CellsOf(Quantity::VelocityY, k);
    SpeedCells(cells(vx), cells(vy), kNone, kNone, to);
  } else {
    const QuantityCells level = CellsOf(Quantity::Level, k);
    DepthFromLevelCells(cells(level), cells(inputs_.terrain), kNone, inputs_.terrainNoData, to);
  }
  return out;
}

QuantityCells RunQuantities::Wet(QuantityCells cells, int32_t k) const {
  if (!Has(Quantity::Depth)) return cells;
  const QuantityCells depth = CellsOf(Quantity::Depth, k);
  auto out = std::make_shared<Grid>(cells->Cols(), cells->Rows());
  for (std::size_t i = 0; i < out->CellCount(); ++i)
    out->Data()[i] = IsWetCell(depth->Data()[i], kWetDepth, kNone) ? cells->Data()[i] : kNone;
  return out;
}

}  // namespace qm
