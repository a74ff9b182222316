// A classic NetCDF header that asks for more than its file holds is refused
// before any library reads it; every file netCDF-C writes passes.
#include "core/sources/classic_netcdf_check.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "core/raster/grid_file.h"
#include "netcdf_fixture.h"
#include "sequence_fixture.h"

namespace qm {
namespace {

using testing::NcGen;
using testing::TempDir;

// A CDF-1 file as the format lays it out, big-endian, with the sizes and
// offsets of its variables worked out, and room for their data.
struct Cdf {
  struct Dim {
    std::string name;
    uint32_t length;  // 0: the record dimension
  };
  struct Attr {
    std::string name;
    uint32_t type, count;  // the values are zeros
  };
  struct Var {
    std::string name;
    std::vector<uint32_t> dims;
    std::vector<Attr> attrs;
    uint32_t type = 5;  // float
  };
  uint32_t records = 0;
  std::vector<Dim> dims;
  std::vector<Attr> attrs;
  std::vector<Var> vars;
  int64_t dataBytes = -1;  // written after the header; -1: all the data

  static void Word(std::string& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>(v >> shift & 0xFF);
  }
  static void Padded(std::string& out, const std::string& bytes) {
    out += bytes;
    out.append((4 - bytes.size() % 4) % 4, '\0');
  }
  static void Name(std::string& out, const std::string& name) {
    Word(out, static_cast<uint32_t>(name.size()));
    Padded(out, name);
  }
  static uint32_t Size(uint32_t type) { return type == 6 ? 8 : type == 3 ? 2 : type <= 2 ? 1 : 4; }
  static void Attrs(std::string& out, const std::vector<Attr>& attrs) {
    Word(out, attrs.empty() ? 0 : 0x0C);
    Word(out, static_cast<uint32_t>(attrs.size()));
    for (const Attr& a : attrs) {
      Name(out, a.name);
      Word(out, a.type);
      Word(out, a.count);
      // A forged count holds far more than is written: its values are cut
      // short.
      Padded(out, std::string(std::min<uint64_t>(uint64_t{a.count} * Size(a.type), 64), '\0'));
    }
  }
  // A dimension the file does not have (a forged id) counts as 1.
  uint32_t Length(uint32_t dim) const { return dim < dims.size() ? dims[dim].length : 1; }
  bool Record(const Var& v) const { return !v.dims.empty() && Length(v.dims[0]) == 0; }
  uint64_t Bytes(const Var& v) const {
    uint64_t n = Size(v.type);
    for (std::size_t i = 0; i < v.dims.size(); ++i)
      if (!(i == 0 && Record(v))) n *= Length(v.dims[i]);
    return n;
  }
  std::string Text() const {
    std::string head = "CDF\x01";
    Word(head, records);
    Word(head, dims.empty() ? 0 : 0x0A);
    Word(head, static_cast<uint32_t>(dims.size()));
    for (const Dim& d : dims) {
      Name(head, d.name);
      Word(head, d.length);
    }
    Attrs(head, attrs);
    Word(head, vars.empty() ? 0 : 0x0B);
    Word(head, static_cast<uint32_t>(vars.size()));
    std::vector<std::size_t> beginAt;
    for (const Var& v : vars) {
      Name(head, v.name);
      Word(head, static_cast<uint32_t>(v.dims.size()));
      for (uint32_t d : v.dims) Word(head, d);
      Attrs(head, v.attrs);
      Word(head, v.type);
      Word(head, static_cast<uint32_t>(Bytes(v)));
      beginAt.push_back(head.size());
      Word(head, 0);
    }
    // Fixed variables first, then the records.
    uint64_t at = head.size(), recordBytes = 0;
    for (std::size_t i = 0; i < vars.size(); ++i) {
      if (Record(vars[i])) continue;
      std::string begin;
      Word(begin, static_cast<uint32_t>(at));
      head.replace(beginAt[i], 4, begin);
      at += Bytes(vars[i]);
    }
    for (std::size_t i = 0; i < vars.size(); ++i) {
      if (!Record(vars[i])) continue;
      std::string begin;
      Word(begin, static_cast<uint32_t>(at + recordBytes));
      head.replace(beginAt[i], 4, begin);
      recordBytes += Bytes(vars[i]);
    }
    const uint64_t data = at - head.size() + uint64_t{records} * recordBytes;
    return head + std::string(dataBytes < 0 ? std::min<uint64_t>(data, 1 << 20)
                                            : static_cast<uint64_t>(dataBytes),
                              '\0');
  }
};

// time x y x 3 x 2 floats, three steps, and a title.
Cdf Valid() {
  Cdf c;
  c.records = 3;
  c.dims = {{"time", 0}, {"y", 2}, {"x", 3}};
  c.attrs = {{"title", 2, 5}};
  c.vars = {{"x", {2}, {}, 6}, {"depth", {0, 1, 2}, {{"units", 2, 1}}, 5}};
  return c;
}

std::string Written(const TempDir& dir, const Cdf& c) {
  return dir.Write("model.nc", c.Text());
}

TEST(ClassicNetCdf, AHeaderAskingForMoreThanTheFileHoldsIsRefused) {
  const auto with = [](auto change) {
    Cdf c = Valid();
    change(c);
    return c;
  };
  const std::vector<std::pair<Cdf, std::string>> cases = {
      {with([](Cdf& c) { c.attrs[0].count = 0x7FFFFFFF; }),
       "an attribute holds more values than the file"},
      {with([](Cdf& c) {
         c.vars[1].attrs[0] = {"scale", 6, 1u << 31};
       }),
       "an attribute holds more values than the file"},
      {with([](Cdf& c) { c.vars[0].dims = {7}; }), "a variable names a dimension there is not"},
      {with([](Cdf& c) { c.dims[2].length = 1u << 30; }),
       "a variable's data run past the end of the file, which has "},
      {with([](Cdf& c) { c.records = 0x7FFFFFFE; }),
       "its 2147483646 time steps run past the end of the file"},
      {with([](Cdf& c) { c.dataBytes = 30; }), "(cut short, or still being written)"},
  };
  for (const auto& [cdf, says] : cases) {
    SCOPED_TRACE(says);
    TempDir dir;
    try {
      CheckClassicNetCdf(Written(dir, cdf));
      ADD_FAILURE() << "accepted";
    } catch (const GridError& e) {
      EXPECT_EQ(std::string(e.what()).rfind("model.nc: not a NetCDF file that can be read: ", 0),
                0u)
          << e.what();
      EXPECT_NE(std::string(e.what()).find(says), std::string::npos) << e.what();
    }
  }
}

TEST(ClassicNetCdf, CountsAndHeadersCutShortAreRefused) {
  TempDir dir;
  std::string text = Valid().Text();
  // The count of dimensions, then of the file's attributes, made huge.
  const std::size_t attributes = text.find(std::string("\0\0\0\x0C\0\0\0\x01", 8)) + 4;
  for (const std::size_t at : {std::size_t{12}, attributes}) {
    std::string forged = text;
    forged.replace(at, 4, "\x7F\xFF\xFF\xF0", 4);
    EXPECT_THROW(CheckClassicNetCdf(dir.Write("counts.nc", forged)), GridError) << at;
  }
  EXPECT_THROW(CheckClassicNetCdf(dir.Write("cut.nc", text.substr(0, 40))), GridError);
}

TEST(ClassicNetCdf, FilesNetCdfWritesPassAndOthersAreLeftToTheirReaders) {
  TempDir dir;
  const std::string cdl = R"(netcdf m {
dimensions: time = UNLIMITED ; y = 2 ; x = 3 ;
variables:
  double time(time) ; time:units = "hours since 2020-01-01" ;
  float depth(time, y, x) ; depth:_FillValue = -9999.f ;
  float max(y, x) ;
  byte flag(time) ;
data: time = 0, 1, 2 ; depth = 0, 1, 2, 3, 4, 5, 0, 1, 2, 3, 4, 5, 0, 1, 2, 3, 4, 5 ; flag = 1, 2, 3 ;
}
)";
  for (const std::string kind : {"classic", "64-bit offset", "64-bit data", "nc4"}) {
    SCOPED_TRACE(kind);
    const std::string path = dir.Path("m.nc");
    NcGen(cdl, path, kind);
    EXPECT_NO_THROW(CheckClassicNetCdf(path));
  }
  NcGen(
      "netcdf e { dimensions: time = UNLIMITED ; variables: float "
      "depth(time) ; }",
      dir.Path("e.nc"));
  EXPECT_NO_THROW(CheckClassicNetCdf(dir.Path("e.nc")));
  EXPECT_NO_THROW(CheckClassicNetCdf(Written(dir, Valid())));
  EXPECT_NO_THROW(CheckClassicNetCdf(dir.Write("h.asc", "ncols 1\n")));
  EXPECT_NO_THROW(CheckClassicNetCdf(dir.Path("missing.nc")));
}

}  // namespace
}  // namespace qm
