#include "core/sources/quantity_names.h"

#include <map>
#include <utility>

#include "core/text/ascii_case.h"

namespace qm {

namespace {

struct Mark {
  std::string_view word;  // lower case
  Quantity quantity;
  bool velocityBands = false;
};

// LISFLOOD-FP's result files: res-0001.wd beside res-0001.Vx, .Vy, .elev.
constexpr Mark kExtensions[] = {
    {"wd", Quantity::Depth},
    {"vx", Quantity::VelocityX},
    {"vy", Quantity::VelocityY},
    {"elev", Quantity::Level},
};

// A name's first word: h_3600.asc, vx_3600.asc, wse_0001.tif.
constexpr Mark kFirstWords[] = {
    {"h", Quantity::Depth},
    {"d", Quantity::Depth},
    {"wd", Quantity::Depth},
    {"depth", Quantity::Depth},
    {"vx", Quantity::VelocityX},
    {"u", Quantity::VelocityX},
    {"vy", Quantity::VelocityY},
    {"v", Quantity::VelocityY},
    {"wse", Quantity::Level},
    {"wl", Quantity::Level},
    {"level", Quantity::Level},
    {"speed", Quantity::Speed},
    {"velocity", Quantity::Speed, true},
};

// A word anywhere: run1_depth_0001.asc. Only words that mean nothing else
// ("h", "u" or "v" inside a name, or "level" of "sea_level", are no marks).
constexpr Mark kWords[] = {
    {"depth", Quantity::Depth}, {"vx", Quantity::VelocityX}, {"vy", Quantity::VelocityY},
    {"wse", Quantity::Level},   {"speed", Quantity::Speed},  {"velocity", Quantity::Speed, true},
};

template <std::size_t N>
const Mark* Find(const Mark (&marks)[N], std::string_view word) {
  const std::string lower = AsciiLower(word);
  for (const Mark& m : marks)
    if (m.word == lower) return &m;
  return nullptr;
}

bool IsSeparator(char c) {
  return c == '_' || c == '-' || c == '.' || c == ' ';
}

// `before` * `after`, appended piece by piece: GCC 12 at -O3 takes a
// concatenation of temporaries for overlapping copies (a false -Wrestrict).
std::string Marked(std::string_view before, std::string_view after) {
  std::string rest;
  rest.reserve(before.size() + 1 + after.size());
  rest.append(before);
  rest.push_back('*');
  rest.append(after);
  return rest;
}

NamedQuantity Named(const Mark& mark, std::string rest) {
  return NamedQuantity{mark.quantity, mark.velocityBands, std::move(rest)};
}

std::optional<NamedQuantity> ByExtension(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  const Mark* mark = Find(kExtensions, name.substr(dot + 1));
  if (!mark) return std::nullopt;
  return Named(*mark, Marked(name.substr(0, dot + 1), name.substr(name.size())));
}

std::optional<NamedQuantity> ByFirstWord(std::string_view name) {
  std::size_t end = 0;
  while (end < name.size() && !IsSeparator(name[end])) ++end;
  if (end == 0 || end + 1 >= name.size()) return std::nullopt;
  const Mark* mark = Find(kFirstWords, name.substr(0, end));
  if (!mark) return std::nullopt;
  return Named(*mark, Marked(name.substr(0, 0), name.substr(end)));
}

std::optional<NamedQuantity> ByWord(std::string_view name) {
  // The extension is no word of the name.
  const std::size_t last = name.rfind('.');
  const std::size_t stem = last == std::string_view::npos || last == 0 ? name.size() : last;
  std::size_t begin = 0;
  while (begin < stem) {
    std::size_t end = begin;
    while (end < stem && !IsSeparator(name[end])) ++end;
    if (const Mark* mark = Find(kWords, name.substr(begin, end - begin)))
      return Named(*mark, Marked(name.substr(0, begin), name.substr(end)));
    begin = end + 1;
  }
  return std::nullopt;
}

std::pair<std::string_view, std::string_view> FolderAndName(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return {std::string_view(), path};
  return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

struct Classified {
  std::string path;
  NamedQuantity named;
  bool marked = false;
};

Classified Classify(const std::string& path) {
  const auto [folder, name] = FolderAndName(path);
  if (auto named = QuantityOfName(name)) {
    named->rest = std::string(folder) + named->rest;
    return Classified{path, std::move(*named), true};
  }
  return Classified{path, NamedQuantity{}, false};
}

Quantity PrimaryOf(const std::vector<Classified>& chosen) {
  for (Quantity q : {Quantity::Depth, Quantity::Level, Quantity::Speed})
    for (const Classified& c : chosen)
      if (c.named.quantity == q) return q;
  return Quantity::VelocityX;
}

std::size_t IndexOf(Quantity q) {
  return static_cast<std::size_t>(q);
}

}  // namespace

std::optional<NamedQuantity> QuantityOfName(std::string_view fileName) {
  if (auto named = ByExtension(fileName)) return named;
  if (auto named = ByFirstWord(fileName)) return named;
  return ByWord(fileName);
}

RunQuantityFiles FilesOfRun(std::span<const std::string> chosen,
                            std::span<const std::string> besides) {
  std::vector<Classified> picked;
  picked.reserve(chosen.size());
  for (const std::string& path : chosen) picked.push_back(Classify(path));

  // The first file of each (rest, quantity), the chosen ones before the others.
  std::map<std::pair<std::string, Quantity>, const Classified*> byRest;
  std::vector<Classified> others;
  others.reserve(besides.size());
  for (const std::string& path : besides) others.push_back(Classify(path));
  for (const auto* files : {&picked, &others})
    for (const Classified& c : *files)
      if (c.marked) byRest.emplace(std::make_pair(c.named.rest, c.named.quantity), &c);

  RunQuantityFiles run;
  run.primary = PrimaryOf(picked);
  for (const Classified& c : picked) {
    if (c.named.quantity != run.primary) continue;
    QuantityFiles frame;
    frame.paths[IndexOf(run.primary)] = c.path;
    frame.velocityBands = c.named.velocityBands;
    if (c.marked) {
      for (Quantity q : kQuantities) {
        if (q == run.primary) continue;
        const auto found = byRest.find(std::make_pair(c.named.rest, q));
        if (found == byRest.end()) continue;
        frame.paths[IndexOf(q)] = found->second->path;
        if (q == Quantity::Speed) frame.velocityBands = found->second->named.velocityBands;
      }
    }
    run.frames.push_back(std::move(frame));
  }
  return run;
}

namespace {

struct VariableRule {
  Quantity quantity;
  std::initializer_list<std::string_view> standardNames;
  std::initializer_list<std::string_view> names;
};

bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}
bool StartsWith(std::string_view text, std::string_view start) {
  return text.substr(0, start.size()) == start;
}

// CF's eastward_sea_water_velocity, surface_eastward_sea_water_velocity and
// their kin: any water velocity towards the east or north.
bool IsCompassVelocity(std::string_view standardName, std::string_view toward) {
  const std::size_t at = standardName.find(toward);
  return at != std::string_view::npos && (at == 0 || standardName[at - 1] == '_') &&
         EndsWith(standardName, "water_velocity");
}

bool StandardNameIs(Quantity q, std::string_view standardName) {
  switch (q) {
    case Quantity::Depth:
      return standardName == "sea_floor_depth_below_sea_surface";
    case Quantity::Level:
      return StartsWith(standardName, "sea_surface_height") ||
             standardName == "sea_surface_elevation" ||
             standardName == "water_surface_height_above_reference_datum";
    case Quantity::VelocityX:
      return IsCompassVelocity(standardName, "eastward_") || standardName == "sea_water_x_velocity";
    case Quantity::VelocityY:
      return IsCompassVelocity(standardName, "northward_") ||
             standardName == "sea_water_y_velocity";
    case Quantity::Speed:
      return standardName == "sea_water_speed";
  }
  return false;
}

bool CommonNameIs(Quantity q, std::string_view lowerName) {
  static constexpr std::string_view kDepth[] = {"waterdepth", "water_depth", "depth", "h", "wd"};
  static constexpr std::string_view kLevel[] = {"s1",  "waterlevel", "water_level",
                                                "wse", "wl",         "zeta"};
  static constexpr std::string_view kX[] = {"ucx", "u", "vx", "velocity_x"};
  static constexpr std::string_view kY[] = {"ucy", "v", "vy", "velocity_y"};
  static constexpr std::string_view kSpeed[] = {"ucmag", "speed", "velocity"};
  std::span<const std::string_view> names;
  switch (q) {
    case Quantity::Depth:
      names = kDepth;
      break;
    case Quantity::Level:
      names = kLevel;
      break;
    case Quantity::VelocityX:
      names = kX;
      break;
    case Quantity::VelocityY:
      names = kY;
      break;
    case Quantity::Speed:
      names = kSpeed;
      break;
  }
  for (std::string_view n : names)
    if (n == lowerName) return true;
  return false;
}

}  // namespace

std::array<std::string, kQuantities.size()> QuantityVariables(
    std::span<const VariableName> variables) {
  std::array<std::string, kQuantities.size()> chosen;
  for (Quantity q : kQuantities) {
    std::string& pick = chosen[IndexOf(q)];
    for (const VariableName& v : variables)
      if (pick.empty() && StandardNameIs(q, AsciiLower(v.standardName))) pick = v.name;
    for (const VariableName& v : variables)
      if (pick.empty() && CommonNameIs(q, AsciiLower(v.name))) pick = v.name;
  }
  return chosen;
}

}  // namespace qm
