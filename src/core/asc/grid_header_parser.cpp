#include "core/asc/grid_header_parser.h"

#include <cctype>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include "core/asc/grid_input.h"
#include "core/asc/grid_messages.h"
#include "core/asc/grid_tokens.h"
#include "core/asc/other_formats.h"

namespace qm {

namespace {

using tokens::kEndOfInput;

struct Token {
  std::string_view text;  // valid until the next token is read
  uint64_t offset = 0;
};

// Some Windows editors and writers put a UTF-8 byte-order mark before the text.
uint64_t AfterByteOrderMark(const GridInput& in) {
  Scratch scratch;
  return in.ReadAt(0, 3, scratch) == "\xEF\xBB\xBF" ? 3 : 0;
}

// Walks the tokens at the start of the input, however they fall in the
// input's reads. A Ctrl-Z ends the input.
class TokenCursor {
 public:
  explicit TokenCursor(const GridInput& in) : in_(in), pos_(AfterByteOrderMark(in)) {}

  std::optional<Token> Next() {
    if (ended_ || !SkipSpace()) return std::nullopt;
    for (std::size_t want = kWant;; want *= 2) {
      const std::string_view bytes = Bytes(pos_, want);
      const char* p = bytes.data();
      const char* end = p + bytes.size();
      const char* q = p;
      while (q < end && !tokens::IsSpace(*q) && *q != kEndOfInput && Length(p, q) <= kLongest) ++q;
      // The token goes on past this read: read more, unless it is already too long.
      if (q == end && bytes.size() == want && Length(p, q) <= kLongest) continue;
      if (q < end && *q == kEndOfInput) {
        ended_ = true;
        ctrlZ_ = pos_ + static_cast<uint64_t>(q - p);
      }
      if (q == p) return std::nullopt;
      const Token token{{p, static_cast<std::size_t>(q - p)}, pos_};
      pos_ += token.text.size();
      return token;
    }
  }

  uint64_t Offset() const { return pos_; }
  std::optional<uint64_t> CtrlZ() const { return ctrlZ_; }

 private:
  // A header fits in one small read; a longer token reads more.
  static constexpr std::size_t kWant = 1 << 12;
  static constexpr std::size_t kLongest = tokens::kLongestToken;

  static std::size_t Length(const char* p, const char* q) {
    return static_cast<std::size_t>(q - p);
  }

  // Moves to the next token; false at the end of the input.
  bool SkipSpace() {
    for (;;) {
      const std::string_view bytes = Bytes(pos_, kWant);
      std::size_t i = 0;
      while (i < bytes.size() && tokens::IsSpace(bytes[i])) ++i;
      pos_ += i;
      if (i < bytes.size()) return true;
      if (bytes.size() < kWant) return false;
    }
  }

  // `want` bytes from `at` (fewer at the end of the input), served from one
  // read kept while the tokens lie inside it.
  std::string_view Bytes(uint64_t at, std::size_t want) {
    const bool inside = at >= windowAt_ && at - windowAt_ <= window_.size() &&
                        (windowEnds_ || at - windowAt_ + want <= window_.size());
    if (!inside) {
      const std::string_view read = in_.ReadAt(at, want, scratch_);
      window_.assign(read);
      windowAt_ = at;
      windowEnds_ = read.size() < want;
    }
    return std::string_view(window_).substr(static_cast<std::size_t>(at - windowAt_), want);
  }

  const GridInput& in_;
  Scratch scratch_;
  std::string window_;
  uint64_t windowAt_ = 0;
  bool windowEnds_ = false;
  uint64_t pos_ = 0;
  bool ended_ = false;
  std::optional<uint64_t> ctrlZ_;
};

// The header entries, found by keyword in any order and any case.
enum Slot { kCols, kRows, kX, kY, kCellSize, kDx, kDy, kNoData, kSlots };

struct Keyword {
  const char* word;  // lower case
  Slot slot;
  const char* what;  // the entry as messages name it
  bool centre;       // xllcenter/yllcenter: the centre of the lower-left cell
};

constexpr Keyword kKeywords[] = {
    {"ncols", kCols, "ncols", false},
    {"nrows", kRows, "nrows", false},
    {"xllcorner", kX, "xllcorner", false},
    {"xllcenter", kX, "xllcenter", true},
    {"yllcorner", kY, "yllcorner", false},
    {"yllcenter", kY, "yllcenter", true},
    {"cellsize", kCellSize, "cellsize", false},
    {"dx", kDx, "dx", false},
    {"dy", kDy, "dy", false},
    {"nodata_value", kNoData, "NODATA_value", false},
};

const Keyword* FindKeyword(std::string_view token) {
  for (const Keyword& k : kKeywords)
    if (tokens::EqualsWord(token, k.word)) return &k;
  return nullptr;
}

struct Entry {
  std::string value;
  uint64_t offset = 0;       // of the value
  uint64_t keywordLine = 0;  // where the keyword stands
  const Keyword* keyword = nullptr;
  const char* what = "";
};

// The entries a header must have, in the order messages ask for them.
constexpr Slot kRequired[] = {kCols, kRows, kX, kY, kCellSize};
constexpr const char* kRequiredNames[] = {"ncols", "nrows", "xllcorner", "yllcorner", "cellsize"};

class HeaderParser {
 public:
  HeaderParser(const GridInput& in, const std::string& name) : in_(in), name_(name), cursor_(in) {}

  ParsedHeader Parse() {
    if (in_.Size() == 0) throw GridError(name_ + ": the file is empty: the ncols entry is missing");
    ParsedHeader out;
    out.dataOffset = ReadEntries();
    GridHeader& h = out.header;
    h.Cols = Count(*entries_[kCols]);
    h.Rows = Count(*entries_[kRows]);
    const Entry& across = entries_[kCellSize] ? *entries_[kCellSize] : *entries_[kDx];
    const Entry& down = entries_[kDy] ? *entries_[kDy] : across;  // dx alone: square cells
    h.CellSize = CellSide(across);
    h.CellHeight = CellSide(down);
    h.XllCorner = Corner(*entries_[kX], Real<double>(across));
    h.YllCorner = Corner(*entries_[kY], Real<double>(down));
    if (entries_[kNoData]) {
      // Compared with the cells as they are held: both rounded to float.
      h.NoData = Real<float>(*entries_[kNoData]);
      h.HasNoData = true;
    }
    return out;
  }

 private:
  // Reads keyword-value entries up to the first token that is no keyword,
  // where the cells start. Returns that offset.
  uint64_t ReadEntries() {
    for (;;) {
      const std::optional<Token> token = cursor_.Next();
      if (!token) {
        if (const char* missing = Missing())
          Ended(std::string("the header ends before the ") + missing + " entry");
        return cursor_.Offset();
      }
      const Keyword* keyword = FindKeyword(token->text);
      if (!keyword) return CellsStartAt(*token);
      Store(*token, *keyword);
    }
  }

  // A word of letters, digits and underscores that is no number (nan, inf).
  static bool LooksLikeKeyword(std::string_view t) {
    if (t.empty() || !std::isalpha(static_cast<unsigned char>(t[0]))) return false;
    for (const char c : t)
      if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    float number = 0;
    return !tokens::ParseWholeReal(t, number);
  }

  bool NoCells() const {
    int32_t cols = 0, rows = 0;
    return (tokens::ParseCount(entries_[kCols]->value, cols) == tokens::CountStatus::Ok &&
            cols == 0) ||
           (tokens::ParseCount(entries_[kRows]->value, rows) == tokens::CountStatus::Ok &&
            rows == 0);
  }

  // The first entry the header still lacks, or null.
  const char* Missing() const {
    for (std::size_t i = 0; i < std::size(kRequired); ++i) {
      const Slot s = kRequired[i];
      if (entries_[s]) continue;
      if (s == kCellSize && entries_[kDx]) continue;
      if (s == kCellSize && entries_[kDy]) return "dx";
      return kRequiredNames[i];
    }
    return nullptr;
  }

  // The first token that is no keyword: a number starts the cells, a word is
  // a header entry this reader does not know.
  uint64_t CellsStartAt(const Token& token) {
    const char* missing = Missing();
    const std::string at = AtLine(name_, in_.LineAt(token.offset));
    if (token.text.size() > tokens::kLongestToken) {
      if (!missing) return token.offset;
      throw GridError(at + "the " + missing + " entry is too long: " + tokens::Quote(token.text));
    }
    if (!missing && (NoCells() || !LooksLikeKeyword(token.text))) return token.offset;
    if (!LooksLikeKeyword(token.text))
      throw GridError(at + "the header has no " + missing + " entry before the cell values");
    throw GridError(at + "unknown header entry " + tokens::Quote(token.text) +
                    " (a header holds ncols, nrows, xllcorner or xllcenter, yllcorner or "
                    "yllcenter, cellsize or dx and dy, and NODATA_value)");
  }

  void Store(const Token& token, const Keyword& keyword) {
    const uint64_t line = in_.LineAt(token.offset);
    RefuseTwice(keyword, line);
    Entry e = ReadValue(keyword.what);
    e.keywordLine = line;
    e.keyword = &keyword;
    // Checked as soon as it is read, so that the first fault in the file is the one reported.
    if (keyword.slot == kCols || keyword.slot == kRows)
      Count(e);
    else
      Real<double>(e);
    entries_[keyword.slot] = std::move(e);
  }

  // One entry per slot; cellsize and dx/dy are two ways of giving one size.
  void RefuseTwice(const Keyword& keyword, uint64_t line) const {
    const Slot s = keyword.slot;
    const std::optional<Entry>* earlier = &entries_[s];
    if (!*earlier && s == kCellSize) earlier = entries_[kDx] ? &entries_[kDx] : &entries_[kDy];
    if (!*earlier && (s == kDx || s == kDy)) earlier = &entries_[kCellSize];
    if (!*earlier) return;
    const Entry& first = **earlier;
    const std::string at = AtLine(name_, line);
    if (first.keyword == &keyword)
      throw GridError(at + keyword.what + " is given twice (first at line " +
                      std::to_string(first.keywordLine) + ")");
    throw GridError(at + keyword.what + " repeats the entry given by " + first.what + " at line " +
                    std::to_string(first.keywordLine));
  }

  // The lower-left corner from a corner entry, or from a centre entry half a
  // cell further east and north.
  double Corner(const Entry& e, double cell) {
    if (!e.keyword->centre) return Real<double>(e);
    return Real<double>(e) - cell / 2;
  }

  Entry ReadValue(const char* what) {
    const std::optional<Token> value = cursor_.Next();
    if (!value) Ended(std::string("the header ends before the value of ") + what);
    RefuseLong(*value, std::string("the value of ") + what);
    Entry e;
    e.value = std::string(value->text);
    e.offset = value->offset;
    e.what = what;
    return e;
  }

  void RefuseLong(const Token& t, const std::string& what) {
    if (t.text.size() > tokens::kLongestToken)
      throw GridError(AtLine(name_, in_.LineAt(t.offset)) + what +
                      " is too long: " + tokens::Quote(t.text));
  }

  int32_t Count(const Entry& e) {
    int32_t n = 0;
    switch (tokens::ParseCount(e.value, n)) {
      case tokens::CountStatus::Ok:
        return n;
      case tokens::CountStatus::NotWhole:
        Bad(e, "is not a whole number");
      case tokens::CountStatus::Negative:
        Bad(e, "is negative");
      case tokens::CountStatus::TooLarge:
        Bad(e, "is too large");
    }
    Bad(e, "is not a whole number");
  }

  template <class T>
  T Real(const Entry& e) {
    T v{};
    if (!tokens::ParseWholeReal(e.value, v)) Bad(e, "is not a number");
    return v;
  }

  // A cell's width or height: a grid of cells without size has no place on a map.
  double CellSide(const Entry& e) {
    const double v = Real<double>(e);
    if (!(v > 0) || !std::isfinite(v)) Bad(e, "is not a positive number");
    return v;
  }

  [[noreturn]] void Bad(const Entry& e, const char* problem) {
    throw GridError(AtLine(name_, in_.LineAt(e.offset)) + e.what + " " + problem + ": " +
                    tokens::Quote(e.value));
  }

  [[noreturn]] void Ended(const std::string& problem) {
    const auto z = cursor_.CtrlZ();
    throw GridError(name_ + ": " + problem + (z ? CtrlZNote(in_.LineAt(*z)) : ""));
  }

  const GridInput& in_;
  const std::string& name_;
  TokenCursor cursor_;
  std::optional<Entry> entries_[kSlots];
};

// Control bytes other than whitespace and Ctrl-Z never stand in a text grid.
bool LooksBinary(const GridInput& in) {
  Scratch scratch;
  for (const char c : in.ReadAt(0, 512, scratch)) {
    const auto b = static_cast<unsigned char>(c);
    if ((b < 0x20 && b != 0x1A && (b < 0x09 || b > 0x0D)) || b == 0x7F) return true;
  }
  return false;
}

}  // namespace

ParsedHeader ParseGridHeader(const GridInput& in, const std::string& name) {
  try {
    return HeaderParser(in, name).Parse();
  } catch (const GridError&) {
    // A picture or a program opened by mistake: say what it is, not which
    // header entry its bytes happen to break.
    if (LooksBinary(in))
      throw GridError(name + ": this is not a text grid file: it holds binary data");
    Scratch scratch;
    if (const auto format = OtherTextFormat(in.ReadAt(0, 4096, scratch)))
      throw GridError(name + ": this is " + *format + ", not an Esri ASCII grid");
    throw;
  }
}

}  // namespace qm
