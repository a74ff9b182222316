#include "core/asc/grid_header_parser.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include "core/asc/grid_input.h"
#include "core/asc/grid_messages.h"
#include "core/asc/grid_tokens.h"
#include "core/raster/float_rounding.h"

namespace qm {

namespace {

using tokens::kEndOfInput;

struct Token {
  std::string_view text;  // valid until the next token is read
  uint64_t offset = 0;
};

// Walks the tokens at the start of the input, however they fall in the
// input's reads. A Ctrl-Z ends the input.
class TokenCursor {
 public:
  explicit TokenCursor(const GridInput& in) : in_(in) {}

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

  void Rewind(uint64_t offset) {
    pos_ = offset;
    ended_ = false;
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

struct Entry {
  std::string keyword;
  std::string value;
  uint64_t offset = 0;       // of the value
  const char* what = "";     // the entry as messages name it
  bool alternative = false;  // a centre keyword, or dx for the cell size
};

std::string Shortest(double d) {
  char text[32];
  const auto r = std::to_chars(text, text + sizeof text, d);
  return {text, r.ptr};
}

class HeaderParser {
 public:
  HeaderParser(const GridInput& in, const std::string& name) : in_(in), name_(name), cursor_(in) {}

  ParsedHeader Parse() {
    if (in_.Size() == 0) throw GridError(name_ + ": the file is empty: the ncols entry is missing");
    ParsedHeader out;
    GridHeader& h = out.header;
    h.Cols = Count(ReadEntry("ncols"));
    h.Rows = Count(ReadEntry("nrows"));
    const Entry x = ReadRealEntry("xllcorner", "xllcenter");
    const Entry y = ReadRealEntry("yllcorner", "yllcenter");
    const Entry size = ReadCellSize();
    h.CellSize = Real<float>(size);
    h.XllCorner = Corner(x, Real<double>(size));
    h.YllCorner = Corner(y, Real<double>(size));
    out.dataOffset = ReadNoData(h);
    return out;
  }

 private:
  // The lower-left corner from a corner entry, or from a centre entry half a
  // cell further east and north.
  float Corner(const Entry& e, double cell) {
    if (!e.alternative) return Real<float>(e);
    return RoundToFloat(Real<double>(e) - cell / 2);
  }

  // A real entry, checked as soon as it is read so that the first fault in
  // the file is the one reported. A keyword equal to `alternativeName` asks
  // for the other reading.
  Entry ReadRealEntry(const char* name, const char* alternativeName) {
    Entry e = ReadEntry(name);
    if (tokens::EqualsWord(e.keyword, alternativeName)) {
      e.what = alternativeName;
      e.alternative = true;
    }
    Real<double>(e);
    return e;
  }

  // cellsize, or dx and dy when they are equal.
  Entry ReadCellSize() {
    Entry size = ReadRealEntry("cellsize", "dx");
    if (!size.alternative) return size;
    const std::optional<Token> next = cursor_.Next();
    if (!next || !tokens::EqualsWord(next->text, "dy")) {
      if (next) cursor_.Rewind(next->offset);
      return size;
    }
    const Entry dy = ReadValue(std::string(next->text), "dy");
    const double dxValue = Real<double>(size);
    const double dyValue = Real<double>(dy);
    if (dxValue != dyValue)
      throw GridError(name_ + ": non-square cells (dx " + Shortest(dxValue) + ", dy " +
                      Shortest(dyValue) + ") are not supported");
    return size;
  }

  // The sixth entry is there only when its first token is a word: a number
  // there is already the first cell. Returns where the cells start.
  uint64_t ReadNoData(GridHeader& h) {
    const std::optional<Token> next = cursor_.Next();
    if (!next) return cursor_.Offset();
    if (tokens::StartsNumber(next->text[0])) return next->offset;
    h.NoData = Real<double>(ReadValue(std::string(next->text), "NODATA_value"));
    h.HasNoData = true;
    return cursor_.Offset();
  }

  Entry ReadEntry(const char* what) {
    const std::optional<Token> keyword = cursor_.Next();
    if (!keyword) Ended(std::string("the header ends before the ") + what + " entry");
    RefuseLong(*keyword, std::string("the ") + what + " entry");
    return ReadValue(std::string(keyword->text), what);
  }

  Entry ReadValue(std::string keyword, const char* what) {
    const std::optional<Token> value = cursor_.Next();
    if (!value) Ended(std::string("the header ends before the value of ") + what);
    RefuseLong(*value, std::string("the value of ") + what);
    return {std::move(keyword), std::string(value->text), value->offset, what};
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
    throw;
  }
}

}  // namespace qm
