#include "core/sequence/name_pattern.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/follow/seconds_text.h"

namespace qm {
namespace {

struct PatternCase {
  std::vector<std::string> paths;
  std::string folder, prefix, suffix;  // prefix "-" for no pattern
  std::vector<std::string> joins, ignored;
};

TEST(NamePattern, TheTextAroundTheStepNumber) {
  const std::vector<PatternCase> cases = {
      {{"/run/h-0030.asc", "/run/h-0000.asc"},
       "/run/",
       "h-",
       ".asc",
       {"h-0031.asc", "h-10000.asc", "h-7.asc"},
       {"h-max.asc", "h-0031.asc.tmp", "dem.asc", "h-.asc"}},
      {{"/r/res-9998.wd", "/r/res-9999.wd"}, "/r/", "res-", ".wd", {"res-10000.wd"}, {"res-1.asc"}},
      // Shared digits at the ends go back to the number: 0.asc is no suffix.
      {{"out/d10.asc", "out/d20.asc", "out/d30.asc"},
       "out/",
       "d",
       ".asc",
       {"d31.asc"},
       {"d3a.asc"}},
      // Digits before the step number stay in the prefix.
      {{"/m/run2_h_0001.asc", "/m/run2_h_0002.asc"},
       "/m/",
       "run2_h_",
       ".asc",
       {"run2_h_0003.asc"},
       {"run3_h_0003.asc"}},
      // One file: its last run of digits is the step.
      {{"/m/flood_v2_0005.asc"},
       "/m/",
       "flood_v2_",
       ".asc",
       {"flood_v2_0006.asc"},
       {"flood_v3_0006.asc"}},
      {{"h1.asc", "h2.asc"}, "", "h", ".asc", {"h3.asc"}, {}},
      // Decimal steps, as printf's %g writes them; a '.' with no digit after
      // it is the extension's.
      {{"/g/h-0.asc", "/g/h-0.25.asc", "/g/h-1.5.asc", "/g/h-1e+06.asc"},
       "/g/",
       "h-",
       ".asc",
       {"h-1.25.asc", "h-2.asc", "h-1.5e+06.asc", "h-3E-2.asc"},
       {"h-1..asc", "h-.5.asc", "h-1e.asc", "h-1e+.asc", "h-1.5.asc.tmp"}},
      {{"/g/h-1.25.asc", "/g/h-1.5.asc"}, "/g/", "h-", ".asc", {"h-10.asc"}, {"h-x.asc"}},
      {{"/g/h-1e+05.asc", "/g/h-1e+06.asc"}, "/g/", "h-", ".asc", {"h-2.asc"}, {}},
      {{"/g/out.1.asc", "/g/out.2.asc"}, "/g/", "out.", ".asc", {"out.3.asc"}, {"out3.asc"}},
      {{"/g/h-0.75.asc"}, "/g/", "h-", ".asc", {"h-1.asc"}, {}},
      // Names that differ in more than one number, or hold none, or folders that differ.
      {{"/m/a1b1.asc", "/m/a2b2.asc"}, "", "-", "", {}, {}},
      {{"/m/dem.asc"}, "", "-", "", {}, {}},
      {{"/m/h-1.asc", "/n/h-2.asc"}, "", "-", "", {}, {}},
      {{"/m/h-1.asc", "/m/g-2.asc"}, "", "-", "", {}, {}},
      {{}, "", "-", "", {}, {}},
  };
  for (const PatternCase& c : cases) {
    const std::string label = c.paths.empty() ? "none" : c.paths.front();
    const std::optional<NamePattern> p = NamePattern::FromPaths(c.paths);
    if (c.prefix == "-") {
      EXPECT_FALSE(p) << label;
      continue;
    }
    ASSERT_TRUE(p) << label;
    EXPECT_EQ(p->Folder(), c.folder) << label;
    EXPECT_EQ(p->Prefix(), c.prefix) << label;
    EXPECT_EQ(p->Suffix(), c.suffix) << label;
    for (const std::string& path : c.paths) EXPECT_TRUE(p->Matches(NameOf(path))) << path;
    for (const std::string& name : c.joins) EXPECT_TRUE(p->Matches(name)) << name;
    for (const std::string& name : c.ignored) EXPECT_FALSE(p->Matches(name)) << name;
  }
}

TEST(NamePattern, StepValues) {
  const auto p = NamePattern::FromPaths({"/g/h-0.25.asc", "/g/h-0.5.asc"});
  ASSERT_TRUE(p);
  const std::vector<std::pair<std::string, std::optional<double>>> cases = {
      {"h-0.25.asc", 0.25},     {"h-0030.asc", 30.0},        {"h-1e+06.asc", 1e6},
      {"h-2.5E-3.asc", 2.5e-3}, {"h-max.asc", std::nullopt}, {"g-1.asc", std::nullopt},
  };
  for (const auto& [name, step] : cases) EXPECT_EQ(p->StepOf(name), step) << name;
}

TEST(NamePattern, PathsOfNewNamesLieInTheFolder) {
  const auto p = NamePattern::FromPaths({"/run/h-0001.asc", "/run/h-0002.asc"});
  ASSERT_TRUE(p);
  EXPECT_EQ(p->PathOf("h-0003.asc"), "/run/h-0003.asc");
  EXPECT_EQ(p->Text(), "h-*.asc");
}

TEST(SecondsText, CommandLineSeconds) {
  const std::vector<std::pair<std::string, std::optional<int64_t>>> cases = {
      {"0.5", 500'000'000},  {"2", 2'000'000'000},    {"0", 0},
      {".25", 250'000'000},  {"", std::nullopt},      {"-1", std::nullopt},
      {"0,5", std::nullopt}, {"1e3", std::nullopt},   {"nan", std::nullopt},
      {"inf", std::nullopt}, {"90000", std::nullopt}, {"1s", std::nullopt},
  };
  for (const auto& [text, ns] : cases) EXPECT_EQ(ParseSecondsNs(text), ns) << text;
}

}  // namespace
}  // namespace qm
