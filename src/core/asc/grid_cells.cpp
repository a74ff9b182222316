#include "core/asc/grid_cells.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "core/asc/grid_input.h"
#include "core/asc/grid_messages.h"
#include "core/asc/grid_tokens.h"
#include "core/work/thread_pool.h"

namespace qm {

namespace {

constexpr std::size_t kNone = std::string_view::npos;

bool EndsToken(char c) {
  return tokens::IsSpace(c) || c == tokens::kEndOfInput;
}

std::size_t FindCtrlZ(std::string_view bytes) {
  if (bytes.empty()) return kNone;
  const void* z = std::memchr(bytes.data(), tokens::kEndOfInput, bytes.size());
  return z ? static_cast<std::size_t>(static_cast<const char*>(z) - bytes.data()) : kNone;
}

// The input is cut into pieces of whole bytes; a token belongs to the piece
// it starts in, however far it goes on.
struct Range {
  uint64_t begin = 0;
  uint64_t end = 0;
  uint64_t Size() const { return end - begin; }
};

struct Piece {
  std::string_view bytes;     // the range, then the rest of its last token
  bool afterSpace = true;     // false: it starts inside a token of the piece before
  std::size_t ctrlZ = kNone;  // where in the range a Ctrl-Z ends the input
  bool cutShort = false;      // the file ended inside the range: it shrank while read
};

// Reads one piece, with the byte before it (to see whether a token goes on
// into it) and past its end up to where its last token ends, or until that
// token is known to be too long.
Piece LoadPiece(const GridInput& in, uint64_t dataStart, Range r, Scratch& scratch) {
  const uint64_t from = r.begin > dataStart ? r.begin - 1 : r.begin;
  const auto own = static_cast<std::size_t>(r.Size());
  for (std::size_t extra = 64;; extra *= 2) {
    const std::size_t want = static_cast<std::size_t>(r.begin - from) + own + extra;
    std::string_view bytes = in.ReadAt(from, want, scratch);
    const bool all = bytes.size() < want;  // nothing left after these
    Piece piece;
    if (from < r.begin) {
      if (bytes.empty()) return {{}, true, kNone, true};
      piece.afterSpace = tokens::IsSpace(bytes[0]);
      bytes.remove_prefix(1);
    }
    const std::size_t ownEnd = std::min(own, bytes.size());
    std::size_t last = ownEnd;  // where the piece's last token starts
    while (last > 0 && !EndsToken(bytes[last - 1])) --last;
    // Inside one long token from before, the piece has no token of its own.
    std::size_t stop = ownEnd;
    if (last < ownEnd && (last > 0 || piece.afterSpace)) {
      while (stop < bytes.size() && !EndsToken(bytes[stop]) && stop - last <= tokens::kLongestToken)
        ++stop;
      if (stop == bytes.size() && !all && stop - last <= tokens::kLongestToken) continue;
    }
    piece.bytes = bytes.substr(0, stop);
    piece.ctrlZ = FindCtrlZ(piece.bytes);
    piece.cutShort = piece.ctrlZ == kNone && bytes.size() < own;
    return piece;
  }
}

struct Parsed {
  uint64_t cells = 0;         // values read
  const char* bad = nullptr;  // the token that is not a number, if one is
};

// Up to `limit` values from [p, end) into `out` (when not null), those that
// start before `stop`; `p` is left at the first one not read.
template <bool kRoomy>
Parsed ParseRun(const char*& p, const char* stop, const char* end, float* out, uint64_t limit) {
  uint64_t i = 0;
  while (i < limit) {
    while (p < end && tokens::IsSpace(*p)) ++p;
    if (p >= stop) break;
    float value;
    const char* next =
        kRoomy ? tokens::ParseRealRoomy(p, end, value) : tokens::ParseReal(p, end, value);
    if (next == nullptr || (next < end && !tokens::IsSpace(*next)) ||
        static_cast<std::size_t>(next - p) > tokens::kLongestToken)
      return {i, p};
    if (out != nullptr) out[i] = value;
    ++i;
    p = next;
  }
  return {i, nullptr};
}

// The hot loop: up to `limit` values from [p, end) into `out` (when not null).
// Numbers that start far enough from the end need no test of it while read.
Parsed ParseCells(const char* p, const char* end, float* out, uint64_t limit) {
  const char* roomy =
      end - std::min<std::size_t>(static_cast<std::size_t>(end - p), tokens::kRoomyBytes + 1);
  const Parsed first = ParseRun<true>(p, roomy, end, out, limit);
  if (first.bad != nullptr || first.cells == limit) return first;
  Parsed rest =
      ParseRun<false>(p, end, end, out ? out + first.cells : nullptr, limit - first.cells);
  rest.cells += first.cells;
  return rest;
}

// The piece's own tokens: up to a Ctrl-Z, without one going on from before.
std::string_view OwnText(const Piece& piece) {
  std::string_view text = piece.bytes.substr(0, piece.ctrlZ);
  if (!piece.afterSpace)
    while (!text.empty() && !tokens::IsSpace(text[0])) text.remove_prefix(1);
  return text;
}

struct Fault {
  uint64_t cell = 0;  // 0-based
  uint64_t offset = 0;
  std::string text;  // quoted
};

struct PieceResult {
  uint64_t cells = 0;
  std::optional<Fault> fault;
  CellExtremes extremes;  // of its cells, when gathered
};

PieceResult ParsePiece(const Piece& piece, uint64_t pieceStart, uint64_t firstCell, float* out,
                       uint64_t limit) {
  const std::string_view text = OwnText(piece);
  const char* end = text.data() + text.size();
  const Parsed parsed = ParseCells(text.data(), end, out, limit);
  if (parsed.bad == nullptr) return {parsed.cells, std::nullopt, {}};
  const auto at = static_cast<uint64_t>(parsed.bad - piece.bytes.data());
  return {parsed.cells,
          Fault{firstCell + parsed.cells, pieceStart + at,
                tokens::Quote(tokens::TokenAt(parsed.bad, end))},
          {}};
}

class Reader {
 public:
  Reader(const CellJob& job, uint64_t offset, float* out, uint64_t count, CellExtremes* extremes)
      : job_(job),
        offset_(offset),
        out_(out),
        count_(count),
        extremes_(out != nullptr && job.rule != nullptr ? extremes : nullptr) {}

  void Run() {
    const uint64_t size = job_.in.Size();
    ThreadPool* pool = job_.options.pool;
    const bool shared = pool != nullptr && pool->Size() > 1 && size > offset_ &&
                        size - offset_ >= job_.tuning.parallelFrom;
    const std::size_t step =
        shared ? SharedStep(size - offset_, pool->Size()) : job_.tuning.blockBytes;
    for (uint64_t at = offset_; at < size; at += std::min<uint64_t>(step, size - at))
      ranges_.push_back({at, std::min<uint64_t>(size, at + step)});
    const uint64_t done = count_ == 0 ? 0 : shared ? Shared(*pool) : Alone();
    if (done < count_)
      throw GridError(job_.name + ": ends after " + std::to_string(done) + " of " +
                      std::to_string(count_) + " cell values" +
                      (ctrlZ_ ? CtrlZNote(job_.in.LineAt(*ctrlZ_)) : ""));
    if (size > offset_ + reported_) AddProgress(job_.options.bytesDone, size - offset_ - reported_);
  }

 private:
  // Pieces small enough that every thread gets several (so one held up
  // elsewhere delays little), but not so small that their cost shows.
  std::size_t SharedStep(uint64_t bytes, unsigned threads) const {
    const std::size_t most = job_.tuning.chunkBytes;
    const std::size_t least = std::min<std::size_t>(most, 64 << 10);
    return static_cast<std::size_t>(std::clamp<uint64_t>(bytes / (threads * 8u), least, most));
  }

  void CheckCancel() const {
    if (job_.options.cancel != nullptr && job_.options.cancel->load()) throw ReadCancelled();
  }

  void Report(uint64_t bytes) {
    reported_ += bytes;  // from several threads
    AddProgress(job_.options.bytesDone, bytes);
  }

  [[noreturn]] void Fail(const Fault& f) const {
    throw GridError(AtLine(job_.name, job_.in.LineAt(f.offset)) + "cell " +
                    std::to_string(f.cell + 1) + " of " + std::to_string(count_) +
                    " is not a number: " + f.text);
  }

  float* Dest(uint64_t cell) const { return out_ != nullptr ? out_ + cell : nullptr; }

  // While the cells just written are still in the cache.
  void Gather(uint64_t first, uint64_t cells, CellExtremes& e) const {
    if (extremes_ != nullptr)
      GatherExtremes(out_ + first, static_cast<std::size_t>(cells), *job_.rule, e);
  }

  // Piece after piece: no counting needed, each starts where the last ended.
  uint64_t Alone() {
    Scratch scratch;
    uint64_t done = 0;
    for (const Range& r : ranges_) {
      if (done == count_) break;
      CheckCancel();
      const Piece piece = LoadPiece(job_.in, offset_, r, scratch);
      const PieceResult result = ParsePiece(piece, r.begin, done, Dest(done), count_ - done);
      if (result.fault) Fail(*result.fault);
      if (extremes_ != nullptr) Gather(done, result.cells, *extremes_);
      done += result.cells;
      Report(r.Size());
      if (piece.ctrlZ != kNone) {
        ctrlZ_ = r.begin + piece.ctrlZ;
        break;
      }
      if (piece.cutShort) break;
    }
    return done;
  }

  // Counts every piece's tokens, then parses each piece into its place.
  uint64_t Shared(ThreadPool& pool) {
    const std::size_t n = ranges_.size();
    std::vector<uint64_t> first(n + 1, 0);
    std::vector<std::size_t> ctrlZ(n, kNone);
    std::vector<char> cutShort(n, 0);
    pool.ParallelFor(n, [&](std::size_t i) {
      CheckCancel();
      ScratchLease scratch(scratches_);
      const Piece piece = LoadPiece(job_.in, offset_, ranges_[i], *scratch);
      ctrlZ[i] = piece.ctrlZ;
      cutShort[i] = piece.cutShort;
      first[i + 1] = tokens::CountTokens(
          piece.bytes.substr(0, std::min<std::size_t>(piece.ctrlZ, ranges_[i].Size())),
          piece.afterSpace);
    });
    std::size_t used = n;  // pieces before the end of the input
    for (std::size_t i = 0; i < used; ++i) {
      first[i + 1] += first[i];
      if (ctrlZ[i] != kNone) ctrlZ_ = ranges_[i].begin + ctrlZ[i];
      if (ctrlZ[i] != kNone || cutShort[i]) used = i + 1;
    }
    std::vector<PieceResult> results(used);
    pool.ParallelFor(used, [&](std::size_t i) {
      if (first[i] >= count_) return;
      CheckCancel();
      ScratchLease scratch(scratches_);
      const Piece piece = LoadPiece(job_.in, offset_, ranges_[i], *scratch);
      const uint64_t limit = std::min(first[i + 1], count_) - first[i];
      results[i] = ParsePiece(piece, ranges_[i].begin, first[i], Dest(first[i]), limit);
      if (!results[i].fault && results[i].cells < limit) changed_ = true;
      Gather(first[i], results[i].cells, results[i].extremes);
      Report(ranges_[i].Size());
    });
    for (const PieceResult& r : results)
      if (r.fault) Fail(*r.fault);
    if (changed_) throw GridError(job_.name + ": the file changed while it was read");
    if (extremes_ != nullptr)
      for (const PieceResult& r : results) MergeExtremes(*extremes_, r.extremes);
    return std::min(first[used], count_);
  }

  const CellJob& job_;
  const uint64_t offset_;
  float* const out_;
  const uint64_t count_;
  CellExtremes* const extremes_;
  std::vector<Range> ranges_;
  ScratchPool scratches_;
  std::optional<uint64_t> ctrlZ_;
  std::atomic<uint64_t> reported_{0};
  std::atomic<bool> changed_{false};
};

}  // namespace

void ReadCells(const CellJob& job, uint64_t offset, float* out, uint64_t count,
               CellExtremes* extremes) {
  Reader(job, offset, out, count, extremes).Run();
}

}  // namespace qm
