#include "core/asc/grid_reader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "core/asc/grid_read_tuning.h"
#include "core/asc/grid_tokens.h"
#include "core/raster/value_range.h"
#include "core/render/colouring_check.h"
#include "core/work/thread_pool.h"
#include "temp_folder.h"

namespace qm {
namespace {

const std::string kFixtures = std::string(QM_FIXTURES) + "/reader/";
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr std::size_t kLongest = tokens::kLongestToken;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Equal bit for bit, except that any two NaNs of one sign match.
bool Same(float a, float b) {
  if (std::isnan(a) || std::isnan(b))
    return std::isnan(a) && std::isnan(b) && std::signbit(a) == std::signbit(b);
  return std::memcmp(&a, &b, sizeof a) == 0;
}

std::vector<float> Cells(const Grid& g) {
  return {g.Data(), g.Data() + g.CellCount()};
}

void ExpectCells(const std::vector<float>& expected, const Grid& g) {
  const std::vector<float> got = Cells(g);
  ASSERT_EQ(expected.size(), got.size());
  for (std::size_t i = 0; i < got.size(); ++i)
    EXPECT_TRUE(Same(expected[i], got[i]))
        << "cell " << i << ": " << got[i] << " != " << expected[i];
}

// The message ReadGridBuffer fails with, or "" when it reads.
std::string ErrorOf(const std::string& bytes, const ReadOptions& options = {},
                    const ReadTuning& tuning = {}) {
  try {
    ReadGridBuffer("dem.asc", bytes, options, tuning);
  } catch (const GridError& e) {
    return e.what();
  }
  return "";
}

// The message of reading the file, plainly or with a header prepared before.
std::string ErrorOfFile(const std::string& path, const PreparedFrame* prepared = nullptr) {
  try {
    if (prepared)
      ReadPreparedGrid(*prepared);
    else
      ReadGrid(path);
  } catch (const GridError& e) {
    return e.what();
  }
  return "";
}

const std::vector<float> kSmallCells = {0, 1.5f, 2.25f, -9999, 0.125f, 3};

struct WriterCase {
  const char* file;
  GridHeader header;
  std::vector<float> cells;
};

// One sample of every variant real writers produce, each read as the layout means it.
TEST(ReadGrid, ReadsEveryWriterVariant) {
  const GridHeader small{3, 2, 100, 46, 2, true, -9999};
  const GridHeader unit{3, 2, 0, 0, 1, true, -9999};
  const std::vector<WriterCase> cases = {
      {"gdal-nodata.asc", small, kSmallCells},
      {"gdal-no-nodata.asc", {3, 2, 100, 46, 2, false, 0}, kSmallCells},
      {"gdal-nodata-decimals.asc", small, kSmallCells},
      {"gdal-nodata-nan.asc", {2, 2, 0, 0, 1, true, kNaN}, {kNaN, 1, 2, 3}},
      {"crlf.asc", small, kSmallCells},
      {"lone-cr.asc", small, kSmallCells},
      {"centre.asc", small, kSmallCells},
      {"keywords-any-case.asc", small, kSmallCells},
      {"dx-dy-equal.asc", small, kSmallCells},
      {"no-nodata-nan-first.asc", {5, 5, 0, 0, 1, false, 0}, {kNaN, 1,  2,  3,  4,  5,  6,  7,  8,
                                                              9,    10, 11, 12, 13, 14, 15, 16, 17,
                                                              18,   19, 20, 21, 22, 23, 24}},
      {"ncols-010.asc", {10, 2, 0, 0, 1, true, -9999}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10,
                                                        1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {"non-finite.asc",
       {4, 3, 0, 0, 1, true, -9999},
       {kNaN, kNaN, -kNaN, kNaN, kInf, -kInf, kInf, kInf, -kInf, kInf, 1.5f, -0.0f}},
      {"beyond-float.asc",
       unit,
       {kInf, -kInf, 3.4028235e38f, 0.0f, -0.0f, std::numeric_limits<float>::denorm_min()}},
  };
  for (const WriterCase& c : cases) {
    SCOPED_TRACE(c.file);
    const GridFile f = ReadGrid(kFixtures + c.file);
    EXPECT_EQ(c.header.CellSize, CellHeightOf(f.header));
    EXPECT_EQ(c.header.Cols, f.header.Cols);
    EXPECT_EQ(c.header.Rows, f.header.Rows);
    EXPECT_EQ(c.header.XllCorner, f.header.XllCorner);
    EXPECT_EQ(c.header.YllCorner, f.header.YllCorner);
    EXPECT_EQ(c.header.CellSize, f.header.CellSize);
    EXPECT_EQ(c.header.HasNoData, f.header.HasNoData);
    if (std::isnan(c.header.NoData))
      EXPECT_TRUE(std::isnan(f.header.NoData));
    else
      EXPECT_EQ(c.header.NoData, f.header.NoData);
    EXPECT_EQ(c.header.Cols, f.grid.Cols());
    EXPECT_EQ(c.header.Rows, f.grid.Rows());
    ExpectCells(c.cells, f.grid);
  }
}

// What GDAL reads from a fixture, as make-gdal-fixtures wrote it.
struct GdalReading {
  int32_t cols = 0, rows = 0;
  double xll = 0, yll = 0, dx = 0, dy = 0;
  std::vector<float> cells;
  std::vector<bool> noData;
};

GdalReading ReadGdalReading(const std::string& path) {
  GdalReading g;
  std::ifstream in(path);
  std::string key;
  while (in >> key) {
    if (key == "cols") in >> g.cols;
    if (key == "rows") in >> g.rows;
    if (key == "xll") in >> g.xll;
    if (key == "yll") in >> g.yll;
    if (key == "dx") in >> g.dx;
    if (key == "dy") in >> g.dy;
    if (key == "cells")
      for (int32_t i = 0; i < g.cols * g.rows; ++i) {
        std::string hex;
        in >> hex;
        g.cells.push_back(
            std::bit_cast<float>(static_cast<uint32_t>(std::stoul(hex, nullptr, 16))));
      }
    if (key == "nodata")
      for (int32_t i = 0; i < g.cols * g.rows; ++i) {
        int flag = 0;
        in >> flag;
        g.noData.push_back(flag != 0);
      }
  }
  return g;
}

// Every writer layout read as GDAL reads it: the size, the georeference, each
// cell bit for bit, and which cells GDAL's mask calls no data (then left out
// of the range here too).
TEST(ReadGrid, ReadsEveryWriterLayoutAsGdalDoes) {
  // beyond-float is left out: GDAL clamps such values to the float range, the
  // viewer reads them as infinities, which hold no data.
  const char* const layouts[] = {
      "gdal-nodata",
      "gdal-no-nodata",
      "gdal-nodata-decimals",
      "gdal-nodata-nan",
      "gdal-dx-dy",
      "dx-dy-centre",
      "dx-dy-equal",
      "nrows-first",
      "cellsize-second",
      "nodata-many-digits",
      "nodata-1e31",
      "keywords-any-case",
      "centre",
      "crlf",
      "lone-cr",
      "ncols-010",
  };
  for (const char* name : layouts) {
    SCOPED_TRACE(name);
    const GdalReading gdal = ReadGdalReading(kFixtures + name + ".gdal");
    ASSERT_EQ(gdal.cells.size(), static_cast<std::size_t>(gdal.cols * gdal.rows));
    const GridFile f = ReadGrid(kFixtures + name + ".asc");
    EXPECT_EQ(gdal.cols, f.header.Cols);
    EXPECT_EQ(gdal.rows, f.header.Rows);
    EXPECT_EQ(static_cast<float>(gdal.xll), f.header.XllCorner);
    EXPECT_EQ(static_cast<float>(gdal.yll), f.header.YllCorner);
    EXPECT_EQ(static_cast<float>(gdal.dx), f.header.CellSize);
    EXPECT_EQ(static_cast<float>(gdal.dy), CellHeightOf(f.header));
    ExpectCells(gdal.cells, f.grid);
    for (std::size_t i = 0; i < gdal.cells.size(); ++i) {
      ValueRange range;
      Grid one(1, 1);
      one.Data()[0] = f.grid.Data()[i];
      ScanGridRange(one, f.header, range);
      const bool leftOut = range.Min == ValueRange{}.Min && range.Max == ValueRange{}.Max;
      // Infinities are valid cells to GDAL; the viewer leaves every non-finite cell out.
      if (std::isfinite(gdal.cells[i])) {
        EXPECT_EQ(gdal.noData[i], leftOut) << "cell " << i;
      }
    }
  }
}

TEST(ReadGrid, KeepsHeaderValuesExactly) {
  struct Case {
    const char* header;
    double xll, yll, cellsize;
    float nodata;
  };
  const std::vector<Case> cases = {
      // The NODATA value is rounded to a float, as the cells are, and compared so.
      {"xllcorner 1 yllcorner 2 cellsize 0.5 NODATA_value 0.1", 1, 2, 0.5f, 0.1f},
      {"xllcorner 1 yllcorner 2 cellsize 0.5 NODATA_value -1e300", 1, 2, 0.5f, -kInf},
      {"xllcorner 1 yllcorner 2 cellsize 0.5 NODATA_value -1.234567890123", 1, 2, 0.5f,
       -1.2345679f},
      // The georeference stays in double, where a float would step by 2 here.
      {"xllcenter 0.1 yllcenter 16777217 cellsize 3 nodata_value 0", 0.1 - 1.5, 16777215.5, 3, 0},
      {"xllcorner 16777217 yllcorner 0 cellsize 3 nodata_value 0", 16777217, 0, 3, 0},
      {"xllcorner 500000.25 yllcorner 4600000.25 cellsize 0.25 nodata_value 0", 500000.25,
       4600000.25, 0.25, 0},
      {"xllcorner 12.000138888888889 yllcorner 41.99986111111111 cellsize 0.0002777777777777778 "
       "nodata_value 0",
       12.000138888888889, 41.99986111111111, 0.0002777777777777778, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header);
    const GridFile f = ReadGridBuffer("t.asc", std::string("ncols 1 nrows 1 ") + c.header + " 7");
    EXPECT_EQ(c.xll, f.header.XllCorner);
    EXPECT_EQ(c.yll, f.header.YllCorner);
    EXPECT_EQ(c.cellsize, f.header.CellSize);
    EXPECT_EQ(c.nodata, f.header.NoData);
    ExpectCells({7}, f.grid);
  }
}

TEST(ReadGrid, ReadsLayoutFreedoms) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<float> cells;
  };
  const std::string h = "ncols 2\nnrows 2\nxllcorner 0\nyllcorner 0\ncellsize 1\nNODATA_value -9\n";
  const std::vector<Case> cases = {
      {"one line",
       "ncols 2 nrows 2 xllcorner 0 yllcorner 0 cellsize 1 NODATA_value -9 1 2 3 4",
       {1, 2, 3, 4}},
      {"blank lines and tabs",
       "\n\nncols\t2\n\n nrows \v2\f\nxllcorner 0 yllcorner 0 cellsize 1\n"
       "NODATA_value\n\n-9\n\n1\t\t2\r\n\r\n3 4",
       {1, 2, 3, 4}},
      {"values after the last cell are not checked", h + "1 2 3 4 five 6,5 \x01", {1, 2, 3, 4}},
      {"a UTF-8 byte-order mark before the header", "\xEF\xBB\xBF" + h + "1 2 3 4", {1, 2, 3, 4}},
      {"a Ctrl-Z after the last cell", h + "1 2 3 4\x1a junk", {1, 2, 3, 4}},
      {"a Ctrl-Z right after the last value", h + "1 2 3 4.5\x1a", {1, 2, 3, 4.5f}},
      {"no NODATA, first cell signed",
       "ncols 2 nrows 2 xllcorner 0 yllcorner 0 cellsize 1 -1 2 3 4",
       {-1, 2, 3, 4}},
      {"no NODATA, first cell starts with a point",
       "ncols 2 nrows 2 xllcorner 0 yllcorner 0 cellsize 1 .5 2 3 4",
       {0.5f, 2, 3, 4}},
      {"every number form", h + "+1 -.5 1.e1 2E-1", {1, -0.5f, 10, 0.2f}},
      {"dx without dy is a cellsize",
       "ncols 2 nrows 2 xllcorner 0 yllcorner 0 dx 1 1 2 3 4",
       {1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectCells(c.cells, ReadGridBuffer("t.asc", c.bytes).grid);
  }
}

TEST(ReadGrid, EmptyGridsReadNoCells) {
  for (const char* dims : {"ncols 0 nrows 5", "ncols 5 nrows 0", "ncols -0 nrows 0"}) {
    SCOPED_TRACE(dims);
    const GridFile f = ReadGridBuffer(
        "t.asc", std::string(dims) + " xllcorner 0 yllcorner 0 cellsize 1 nodata_value 0 not read");
    EXPECT_EQ(0u, f.grid.CellCount());
  }
}

struct ErrorCase {
  const char* name;
  std::string bytes;
  std::string message;
};

TEST(ReadGrid, ErrorsNameTheFileLineAndText) {
  const std::string h = "ncols 3\nnrows 2\nxllcorner 0\nyllcorner 0\ncellsize 1\nNODATA_value -9\n";
  const std::vector<ErrorCase> cases = {
      {"whitespace only", " \n\t\r\n", "dem.asc: the header ends before the ncols entry"},
      {"header cut after a keyword", "ncols 3\nnrows",
       "dem.asc: the header ends before the value of nrows"},
      {"header cut between entries", "ncols 3\nnrows 2\nxllcorner 0\n",
       "dem.asc: the header ends before the yllcorner entry"},
      {"header only", h, "dem.asc: ends after 0 of 6 cell values"},
      {"header without NODATA only", "ncols 3 nrows 2 xllcorner 0 yllcorner 0 cellsize 1",
       "dem.asc: ends after 0 of 6 cell values"},
      {"fractional ncols", "ncols 10.5\n", "dem.asc: line 1: ncols is not a whole number: '10.5'"},
      {"hex ncols", "ncols 0x10\n", "dem.asc: line 1: ncols is not a whole number: '0x10'"},
      {"word for nrows", "ncols 3\r\nnrows two\r\n",
       "dem.asc: line 2: nrows is not a whole number: 'two'"},
      {"negative ncols", "ncols -4 nrows 2", "dem.asc: line 1: ncols is negative: '-4'"},
      {"negative nrows", "ncols 4\rnrows -1", "dem.asc: line 2: nrows is negative: '-1'"},
      {"ncols beyond 32 bits", "ncols 2147483648 nrows 1",
       "dem.asc: line 1: ncols is too large: '2147483648'"},
      {"decimal comma in the header", "ncols 3\nnrows 2\nxllcorner 0,5\n",
       "dem.asc: line 3: xllcorner is not a number: '0,5'"},
      {"bad centre", "ncols 3\nnrows 2\nxllcenter x\n",
       "dem.asc: line 3: xllcenter is not a number: 'x'"},
      {"bad cellsize", "ncols 3 nrows 2 xllcorner 0 yllcorner 0 cellsize 1m",
       "dem.asc: line 1: cellsize is not a number: '1m'"},
      {"cell size 0", "ncols 3 nrows 2 xllcorner 0 yllcorner 0 cellsize 0",
       "dem.asc: line 1: cellsize is not a positive number: '0'"},
      {"negative cell size", "ncols 3 nrows 2 xllcorner 0 yllcorner 0\ncellsize -2.5",
       "dem.asc: line 2: cellsize is not a positive number: '-2.5'"},
      {"cell size not finite", "ncols 3 nrows 2 xllcorner 0 yllcorner 0 cellsize inf",
       "dem.asc: line 1: cellsize is not a positive number: 'inf'"},
      {"cell size nan", "ncols 3 nrows 2 xllcorner 0 yllcorner 0 cellsize nan",
       "dem.asc: line 1: cellsize is not a positive number: 'nan'"},
      {"cell height 0", "ncols 3 nrows 2 xllcorner 0 yllcorner 0 dx 2 dy 0",
       "dem.asc: line 1: dy is not a positive number: '0'"},
      {"bad NODATA", "ncols 3 nrows 2 xllcorner 0 yllcorner 0 cellsize 1\nNODATA_value none",
       "dem.asc: line 2: NODATA_value is not a number: 'none'"},
      {"NODATA keyword without value",
       "ncols 3 nrows 2 xllcorner 0 yllcorner 0 cellsize 1 nodata_value",
       "dem.asc: the header ends before the value of NODATA_value"},
      {"unknown entry", "ncols 3\nnrows 2\nxllcorner 0\nyllcorner 0\ncellsize 1\nnodata -9\n1",
       "dem.asc: line 6: unknown header entry 'nodata' (a header holds ncols, nrows, xllcorner "
       "or xllcenter, yllcorner or yllcenter, cellsize or dx and dy, and NODATA_value)"},
      {"missing entry before the cells", "ncols 3\nxllcorner 0\nyllcorner 0\ncellsize 1\n1 2 3",
       "dem.asc: line 5: the header has no nrows entry before the cell values"},
      {"missing cell size", "ncols 3 nrows 2\nxllcorner 0 yllcorner 0\nnodata_value -9\nnan 2 3",
       "dem.asc: line 4: the header has no cellsize entry before the cell values"},
      {"dy without dx", "ncols 3 nrows 2 xllcorner 0 yllcorner 0 dy 1\n1 2 3",
       "dem.asc: line 2: the header has no dx entry before the cell values"},
      {"entry repeated", "ncols 3\nnrows 2\nNROWS 2\n",
       "dem.asc: line 3: nrows is given twice (first at line 2)"},
      {"corner and centre", "ncols 3\nnrows 2\nxllcorner 0\nxllcenter 0.5\n",
       "dem.asc: line 4: xllcenter repeats the entry given by xllcorner at line 3"},
      {"cellsize and dx", "ncols 3 nrows 2 xllcorner 0 yllcorner 0\ncellsize 1\ndx 1 dy 1",
       "dem.asc: line 3: dx repeats the entry given by cellsize at line 2"},
      {"a GRASS ASCII raster",
       "north: 4299000.00\nsouth: 4247000.00\neast: 528000.00\n"
       "west: 500000.00\nrows: 10\ncols: 15\n1 2 3\n",
       "dem.asc: this is a GRASS ASCII raster, not an Esri ASCII grid"},
      {"an R data file", "RDA3\nA\n3\n263169\n197888\n5\nUTF-8\n",
       "dem.asc: this is an R data file, not an Esri ASCII grid"},
      {"R's saveRDS", "A\n3\n263169\n197888\n5\nUTF-8\n",
       "dem.asc: this is an R data file, not an Esri ASCII grid"},
      {"a CSV table", "x,y,depth\n500000,4100000,0.25\n",
       "dem.asc: this is a CSV table, not an Esri ASCII grid"},
      {"a CSV table of numbers", "1;2;3\n4;5;6\n",
       "dem.asc: this is a CSV table, not an Esri ASCII grid"},
      {"bad dy", "ncols 3 nrows 2 xllcorner 0 yllcorner 0 dx 2 dy ?",
       "dem.asc: line 1: dy is not a number: '?'"},
      {"decimal comma", h + "1 2 3\n4 1,5 6\n",
       "dem.asc: line 8: cell 5 of 6 is not a number: '1,5'"},
      {"stray word", h + "1 2 3\nabc 5 6\n", "dem.asc: line 8: cell 4 of 6 is not a number: 'abc'"},
      {"lower-case word that is no number", h + "1 2 nano\n",
       "dem.asc: line 7: cell 3 of 6 is not a number: 'nano'"},
      {"nan with payload", h + "nan(1) 2 3\n",
       "dem.asc: line 7: cell 1 of 6 is not a number: 'nan(1)'"},
      {"two signs", h + "1 +-2\n", "dem.asc: line 7: cell 2 of 6 is not a number: '+-2'"},
      {"sign alone", h + "1 - 2\n", "dem.asc: line 7: cell 2 of 6 is not a number: '-'"},
      {"point alone", h + "1 . 2\n", "dem.asc: line 7: cell 2 of 6 is not a number: '.'"},
      {"exponent without digits", h + "1 2e\n",
       "dem.asc: line 7: cell 2 of 6 is not a number: '2e'"},
      {"lines counted over CR, LF and CR LF", h + "\r\n\r\n\n1 2 3 4\r\r5 x\n",
       "dem.asc: line 12: cell 6 of 6 is not a number: 'x'"},
      {"text shown escaped and cut", h + "1 2 \x01\xff\xc3\xa9" + std::string(60, 'z'),
       "dem.asc: line 7: cell 3 of 6 is not a number: '\\x01\\xFF\xc3\xa9" + std::string(37, 'z') +
           "...'"},
      {"truncated mid-number", h + "1 2 3\n4 5.", "dem.asc: ends after 5 of 6 cell values"},
      {"truncated inside the exponent", h + "1 2 3\n4 5 6e",
       "dem.asc: line 8: cell 6 of 6 is not a number: '6e'"},
      {"short file", h + "1 2 3\n4 5\n", "dem.asc: ends after 5 of 6 cell values"},
      {"Ctrl-Z before the end", h + "1 2 3\n4\x1a 5 6\n",
       "dem.asc: ends after 4 of 6 cell values (a Ctrl-Z byte at line 8 ends the input)"},
      {"Ctrl-Z inside the header", "ncols 3 nrows 2\n\x1axllcorner 0 yllcorner 0 cellsize 1 1",
       "dem.asc: the header ends before the xllcorner entry (a Ctrl-Z byte at line 2 ends the "
       "input)"},
      {"Ctrl-Z inside a header value",
       "ncols 3 nrows 2 xllcorner 0 yllcorner 0 cellsize 1\x1a"
       "2",
       "dem.asc: ends after 0 of 6 cell values (a Ctrl-Z byte at line 1 ends the input)"},
      {"bad value before the end of a short file", h + "1 2 x",
       "dem.asc: line 7: cell 3 of 6 is not a number: 'x'"},
      {"a picture", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16),
       "dem.asc: this is not a text grid file: it holds binary data"},
      {"binary data after a readable start", std::string("ncols 3\nnrows \x01\x02", 17),
       "dem.asc: this is not a text grid file: it holds binary data"},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.message, ErrorOf(c.bytes));
  }
}

TEST(ReadGrid, RefusesGridsThatCannotFitWithoutAllocating) {
  const std::vector<ErrorCase> cases = {
      {"beyond memory", "ncols 2000000000 nrows 2000000000 xllcorner 0 yllcorner 0 cellsize 1 1 2",
       "dem.asc: a grid of 2000000000 x 2000000000 cells needs 13.9 EB, more than this "
       "machine's memory ("},
      // Far more cells than the bytes left could hold: counted, never allocated.
      {"more cells than bytes",
       "ncols 10000 nrows 10000 xllcorner 0 yllcorner 0 cellsize 1 nodata_value -9 1 2 3",
       "dem.asc: ends after 3 of 100000000 cell values"},
      {"more cells than bytes, with a bad value",
       "ncols 10000 nrows 10000 xllcorner 0 yllcorner 0 cellsize 1 1 2 x",
       "dem.asc: line 1: cell 3 of 100000000 is not a number: 'x'"},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.message, ErrorOf(c.bytes).substr(0, c.message.size()));
  }
}

class TempDir {
 public:
  TempDir() : path_(qm::testing::MakeTempFolder("qm-reader").string()) {}
  ~TempDir() { std::filesystem::remove_all(path_); }
  std::string Write(const std::string& name, const std::string& bytes) const {
    const std::string p = path_ + "/" + name;
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

TEST(ReadGrid, FilesThatFail) {
  TempDir dir;
  EXPECT_EQ("missing.asc: cannot open the file: no such file or directory",
            ErrorOfFile(dir.Path() + "/missing.asc"));
  std::filesystem::create_directory(dir.Path() + "/sub");
  EXPECT_EQ("sub: cannot open the file: it is a directory", ErrorOfFile(dir.Path() + "/sub"));
  EXPECT_EQ("empty.asc: the file is empty: the ncols entry is missing",
            ErrorOfFile(kFixtures + "empty.asc"));
  EXPECT_EQ(": cannot open the file: no file name was given", ErrorOfFile(""));
  EXPECT_EQ("ctrl-z.asc: ends after 5 of 6 cell values (a Ctrl-Z byte at line 8 ends the input)",
            ErrorOfFile(kFixtures + "ctrl-z.asc"));
  EXPECT_EQ(
      "keywords-misspelt.asc: line 1: unknown header entry 'kolonnen' (a header holds ncols, "
      "nrows, xllcorner or xllcenter, yllcorner or yllcenter, cellsize or dx and dy, and "
      "NODATA_value)",
      ErrorOfFile(kFixtures + "keywords-misspelt.asc"));
  const std::string locked =
      dir.Write("locked.asc", "ncols 1 nrows 1 xllcorner 0 yllcorner 0 cellsize 1 5");
  ::chmod(locked.c_str(), 0);
  if (::geteuid() != 0) {  // root reads it anyway
    EXPECT_EQ("locked.asc: cannot open the file: permission denied", ErrorOfFile(locked));
  }
}

// A header read once for the size check serves the read of the unchanged
// file: the same grid or the same message; a file changed since is parsed again.
TEST(ReadGrid, TakesTheCheckedHeaderWhileTheFileIsUnchanged) {
  TempDir dir;
  const std::string head = "ncols 3\nnrows 2\nxllcorner 10\nyllcorner 20\ncellsize 5\n";
  const std::vector<std::pair<const char*, std::string>> files = {
      {"good", head + "NODATA_value -9999\n1 2 3\n4 -9999 6\n"},
      {"bad cell", head + "1 2 3\n4 x 6\n"},
      {"short", head + "1 2 3\n4\n"},
      {"Ctrl-Z", head + "1 2 3\n\x1a"
                        "4 5 6\n"},
  };
  for (const auto& [name, bytes] : files) {
    SCOPED_TRACE(name);
    const std::string path = dir.Write("k.asc", bytes);
    const PreparedFrame prepared = PrepareGrid(FrameRef{path, {}, "", {}});
    EXPECT_EQ(bytes.size(), prepared.inputBytes);
    ASSERT_TRUE(prepared.identity);
    const std::string error = ErrorOfFile(path);
    EXPECT_EQ(error, ErrorOfFile(path, &prepared));
    if (!error.empty()) continue;
    const GridFile plain = ReadGrid(path);
    const GridFile once = ReadPreparedGrid(prepared);
    ExpectCells(Cells(plain.grid), once.grid);
    EXPECT_EQ(plain.header.NoData, once.header.NoData);
    EXPECT_EQ(plain.header.XllCorner, once.header.XllCorner);
  }
  // Another size, so another identity: the header of the new text counts.
  const std::string path = dir.Write("k.asc", std::get<1>(files[0]));
  const PreparedFrame before = PrepareGrid(FrameRef{path, {}, "", {}});
  dir.Write("k.asc", "ncols 2\nnrows 1\nxllcorner 0\nyllcorner 0\ncellsize 1\n7 8\n");
  const GridFile after = ReadPreparedGrid(before);
  EXPECT_EQ(2, after.header.Cols);
  ExpectCells({7, 8}, after.grid);
}

TEST(ReadGrid, OpensPathsWithSpacesAndNonAsciiNames) {
  TempDir dir;
  const std::string path =
      dir.Write("Höhe Ø 1.asc", "ncols 1 nrows 1 xllcorner 0 yllcorner 0 cellsize 1 5");
  ExpectCells({5}, ReadGrid(path).grid);
  EXPECT_EQ(1, ReadGridHeader(path).Cols);
  EXPECT_EQ(52u, GridFileSize(path));
}

TEST(ReadGrid, HeaderAndSizeAlone) {
  const GridHeader h = ReadGridHeader(kFixtures + "centre.asc");
  EXPECT_EQ(3, h.Cols);
  EXPECT_EQ(100.0f, h.XllCorner);
  EXPECT_EQ(-9999.0, h.NoData);
  EXPECT_EQ(std::filesystem::file_size(kFixtures + "centre.asc"),
            GridFileSize(kFixtures + "centre.asc"));
  EXPECT_THROW(GridFileSize(kFixtures + "missing.asc"), GridError);
  EXPECT_THROW(ReadGridHeader(kFixtures + "empty.asc"), GridError);
}

TEST(DisplayName, IsTheNameWithoutItsFolder) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"/data/run 1/h-0001.asc", "h-0001.asc"},
      {"dem.asc", "dem.asc"},
      {"rel/dir/", "dir"},
      {"/", "/"},
      {"", ""},
  };
  for (const auto& [path, name] : cases) EXPECT_EQ(name, DisplayName(path)) << path;
}

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// Tokens beyond the longest a value may be are refused wherever they stand,
// and a run of NULs is never read whole.
TEST(ReadGrid, RefusesOverlongTokens) {
  ThreadPool pool(3);
  ReadOptions pooled;
  pooled.pool = &pool;
  const std::string h = "ncols 2 nrows 2 xllcorner 0 yllcorner 0 cellsize 1 nodata_value -9\n";
  const std::string digits(kLongest + 1, '1');
  const std::string nuls(3 * kLongest, '\0');
  const std::vector<ErrorCase> cases = {
      {"long value", h + "1 " + digits + " 3 4",
       "dem.asc: line 2: cell 2 of 4 is not a number: '" + std::string(40, '1') + "...'"},
      {"value of the longest length", h + "1 2 3 " + digits.substr(1), ""},
      {"NULs after a value", h + "1 2" + nuls,
       "dem.asc: line 2: cell 2 of 4 is not a number: '2" + Repeat("\\x00", 39) + "...'"},
      {"long keyword", std::string(kLongest + 1, 'k') + " 3",
       "dem.asc: line 1: the ncols entry is too long: '" + std::string(40, 'k') + "...'"},
      {"NULs for a header", nuls + " 3",
       "dem.asc: this is not a text grid file: it holds binary data"},
      {"long header value", "ncols " + digits,
       "dem.asc: line 1: the value of ncols is too long: '" + std::string(40, '1') + "...'"},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string plain = ErrorOf(c.bytes);
    EXPECT_EQ(c.message, plain);
    EXPECT_EQ(plain, ErrorOf(c.bytes, pooled, ReadTuning{4096, 4096, 0}));
    EXPECT_EQ(plain, ErrorOf(c.bytes, {}, ReadTuning{1000, 1000, 0}));
  }
}

// A grid text with every kind of separator and number form, `cols` x `rows`.
std::string MixedGrid(int cols, int rows) {
  std::string s = "ncols " + std::to_string(cols) + "\nnrows " + std::to_string(rows) +
                  "\nxllcorner 0\nyllcorner 0\ncellsize 1\nNODATA_value -9999\n";
  const char* seps[] = {" ", "  ", "\t", "\r\n", "\n", "\r", " \n "};
  const char* forms[] = {"1.5", "-2", "3.25e2", "0.001", "-9999", "12345.678", "inf", "1e-50"};
  for (int i = 0; i < cols * rows; ++i) {
    s += forms[(i * 7) % 8];
    s += seps[(i * 3) % 7];
  }
  return s;
}

// Reading with one thread, with tiny blocks, and shared among threads in
// tiny chunks gives the same grid and the same first error.
TEST(ReadGrid, SharingAmongThreadsChangesNothing) {
  ThreadPool pool(4);
  ReadOptions pooled;
  pooled.pool = &pool;
  const ReadTuning tiny{7, 5, 0};
  const std::string good = MixedGrid(37, 23);
  const std::size_t mid = good.size() / 2;
  const std::vector<std::pair<const char*, std::string>> inputs = {
      {"good", good},
      {"extra values", good + " 1 2 oops"},
      {"error early", good.substr(0, 200) + "x " + good.substr(200)},
      {"errors in two chunks",
       good.substr(0, mid) + " y " + good.substr(mid, 300) + " z " + good.substr(mid + 300)},
      {"error where the file ends", good.substr(0, good.rfind("e-50")) + "e-5q"},
      {"short", good.substr(0, good.size() - 40)},
      {"Ctrl-Z", good.substr(0, mid) + "\x1a" + good.substr(mid)},
      {"one long token", good.substr(0, mid) + std::string(300, '7') + " " + good.substr(mid)},
  };
  for (const auto& [name, bytes] : inputs) {
    SCOPED_TRACE(name);
    std::string expected = ErrorOf(bytes);
    EXPECT_EQ(expected, ErrorOf(bytes, {}, tiny));
    EXPECT_EQ(expected, ErrorOf(bytes, pooled, tiny));
    EXPECT_EQ(expected, ErrorOf(bytes, pooled, ReadTuning{64, 3, 0}));
    if (!expected.empty()) continue;
    const std::vector<float> one = Cells(ReadGridBuffer("dem.asc", bytes).grid);
    ExpectCells(one, ReadGridBuffer("dem.asc", bytes, pooled, tiny).grid);
    ExpectCells(one, ReadGridBuffer("dem.asc", bytes, {}, tiny).grid);
  }
}

// The extremes gathered while reading are those of a range scan and a wet
// scan over the grid read, bit for bit (the first of 0 and -0 stays), however
// the reading is shared out.
TEST(ReadGrid, GathersTheExtremesOfOnePass) {
  ThreadPool pool(4);
  const auto grid = [](const std::string& noData, const std::string& cells) {
    std::string s = "ncols 1\nnrows 0\nxllcorner 0\nyllcorner 0\ncellsize 1\n" + noData;
    const std::size_t n = static_cast<std::size_t>(std::count(cells.begin(), cells.end(), ' '));
    s.replace(s.find("ncols 1"), 7, "ncols " + std::to_string(n));
    s.replace(s.find("nrows 0"), 7, "nrows 1");
    return s + cells;
  };
  std::string zeros;  // 0 first, -0 in later pieces
  for (int i = 0; i < 300; ++i) zeros += i % 3 ? "-0 " : "0 ";
  std::string mixed;
  for (int i = 0; i < 500; ++i) mixed += std::to_string((i * 37) % 101 - 50) + ".25 ";
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"positive NODATA left out of the range and the wet extent",
       grid("NODATA_value 9999\n", "1.5 9999 0.0005 -3 ")},
      {"infinities and NaN", grid("NODATA_value -9999\n", "inf 2 -inf nan -9999 0.5 ")},
      {"all NODATA", grid("NODATA_value -9999\n", "-9999 -9999 -9999 ")},
      {"all dry", grid("", "0 0.001 -5 0 ")},
      {"all wet", grid("", "0.002 7 3 ")},
      {"zeros", grid("NODATA_value -9999\n", zeros)},
      {"negative zero first", grid("", "-0 0 0 ")},
      {"many pieces", grid("NODATA_value -50.75\n", mixed)},
  };
  const std::vector<std::pair<ThreadPool*, ReadTuning>> ways = {
      {nullptr, {}}, {nullptr, {7, 5, 0}}, {&pool, {7, 5, 0}}, {&pool, {64, 3, 0}}};
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    const GridFile plain = ReadGridBuffer("t.asc", bytes);
    EXPECT_FALSE(plain.extremes);
    ValueRange range;
    ScanGridRange(plain.grid, plain.header, range);
    const WetExtent wet = ScanWetCells(plain.grid, 0.001f, ColouringNoData(plain.header));
    for (const auto& [p, tuning] : ways) {
      ReadOptions options;
      options.pool = p;
      options.wetThreshold = 0.001f;
      const GridFile f = ReadGridBuffer("t.asc", bytes, options, tuning);
      ExpectCells(Cells(plain.grid), f.grid);
      ASSERT_TRUE(f.extremes);
      EXPECT_TRUE(Same(range.Min, f.extremes->Range.Min)) << f.extremes->Range.Min;
      EXPECT_TRUE(Same(range.Max, f.extremes->Range.Max)) << f.extremes->Range.Max;
      EXPECT_TRUE(Same(wet.Min, f.extremes->Wet.Min)) << f.extremes->Wet.Min;
      EXPECT_TRUE(Same(wet.Max, f.extremes->Wet.Max)) << f.extremes->Wet.Max;
      EXPECT_EQ(wet.AnyWet, f.extremes->Wet.AnyWet);
      EXPECT_EQ(wet.AnyDry, f.extremes->Wet.AnyDry);
    }
  }
}

TEST(ReadGrid, ReadsBigFilesSharedAmongThreads) {
  TempDir dir;
  const std::string path = dir.Write("big.asc", MixedGrid(1500, 1100));  // over 4 MB
  ThreadPool pool(4);
  ReadOptions pooled;
  pooled.pool = &pool;
  std::atomic<uint64_t> bytes{0};
  pooled.bytesDone = &bytes;
  const GridFile shared = ReadGrid(path, pooled);
  EXPECT_EQ(std::filesystem::file_size(path), bytes.load());
  ExpectCells(Cells(ReadGrid(path).grid), shared.grid);
}

TEST(ReadGrid, ReportsProgressAndStopsWhenCancelled) {
  const std::string bytes = MixedGrid(40, 30);
  std::atomic<uint64_t> done{0};
  std::atomic<bool> cancel{false};
  ReadOptions options;
  options.bytesDone = &done;
  options.cancel = &cancel;
  ReadGridBuffer("t.asc", bytes, options, ReadTuning{100, 100, 1 << 30});
  EXPECT_EQ(bytes.size(), done.load());
  cancel = true;
  EXPECT_THROW(ReadGridBuffer("t.asc", bytes, options), ReadCancelled);
}

}  // namespace
}  // namespace qm
