#include "core/grid_cells.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "core/grid_input.h"
#include "core/grid_messages.h"
#include "core/grid_tokens.h"
#include "core/thread_pool.h"

namespace qm {

namespace {

struct Block {
  std::string_view bytes;  // ends at a separator unless it is the last
  bool last = false;
  std::optional<uint64_t> ctrlZ;  // where a Ctrl-Z ended the input
};

// The next block from `pos` on: about `want` bytes, cut back to a separator
// so that no token is split, and cut at the first Ctrl-Z.
Block NextBlock(GridInput& in, uint64_t pos, std::size_t want, ThreadPool* pool) {
  for (;; want *= 2) {
    const GridInput::View view = in.Read(pos, want, pool);
    std::string_view bytes = view.bytes.substr(0, want);  // a buffer hands over all of it
    if (!bytes.empty())
      if (const void* z = std::memchr(bytes.data(), tokens::kEndOfInput, bytes.size())) {
        bytes =
            bytes.substr(0, static_cast<std::size_t>(static_cast<const char*>(z) - bytes.data()));
        return {bytes, true, pos + bytes.size()};
      }
    if (view.last && bytes.size() == view.bytes.size()) return {bytes, true, std::nullopt};
    std::size_t keep = bytes.size();
    while (keep > 0 && !tokens::IsSpace(bytes[keep - 1])) --keep;
    if (keep > 0) return {bytes.substr(0, keep), false, std::nullopt};
    // One token longer than a block: take a bigger one.
  }
}

struct Parsed {
  uint64_t cells = 0;         // values read
  const char* bad = nullptr;  // the token that is not a number, if one is
};

// The hot loop: up to `limit` values from [p, end) into `out` (when not null).
Parsed ParseCells(const char* p, const char* end, float* out, uint64_t limit) {
  uint64_t i = 0;
  while (i < limit) {
    while (p < end && tokens::IsSpace(*p)) ++p;
    if (p == end) break;
    float value;
    const char* next = tokens::ParseReal(p, end, value);
    if (next == nullptr || (next < end && !tokens::IsSpace(*next))) return {i, p};
    if (out != nullptr) out[i] = value;
    ++i;
    p = next;
  }
  return {i, nullptr};
}

uint64_t CountTokens(const char* p, const char* end) {
  uint64_t n = 0;
  bool inToken = false;
  for (; p < end; ++p) {
    const bool space = tokens::IsSpace(*p);
    n += !space && !inToken;
    inToken = !space;
  }
  return n;
}

// Splits a block at separators into pieces of about `size` bytes.
std::vector<std::string_view> Pieces(std::string_view bytes, std::size_t size) {
  std::vector<std::string_view> pieces;
  std::size_t from = 0;
  while (from < bytes.size()) {
    std::size_t to = std::min(bytes.size(), from + size);
    while (to < bytes.size() && !tokens::IsSpace(bytes[to])) ++to;
    pieces.push_back(bytes.substr(from, to - from));
    from = to;
  }
  return pieces;
}

// Counts the tokens of every piece, then reads each piece into its place.
Parsed ParseShared(ThreadPool& pool, std::string_view bytes, float* out, uint64_t limit,
                   std::size_t pieceBytes) {
  const std::vector<std::string_view> pieces = Pieces(bytes, pieceBytes);
  std::vector<uint64_t> first(pieces.size() + 1, 0);
  pool.ParallelFor(pieces.size(), [&](std::size_t i) {
    first[i + 1] = CountTokens(pieces[i].data(), pieces[i].data() + pieces[i].size());
  });
  for (std::size_t i = 0; i < pieces.size(); ++i) first[i + 1] += first[i];
  std::vector<Parsed> parsed(pieces.size());
  pool.ParallelFor(pieces.size(), [&](std::size_t i) {
    if (first[i] >= limit) return;
    float* dest = out != nullptr ? out + first[i] : nullptr;
    parsed[i] = ParseCells(pieces[i].data(), pieces[i].data() + pieces[i].size(), dest,
                           std::min(first[i + 1], limit) - first[i]);
  });
  for (std::size_t i = 0; i < pieces.size(); ++i)
    if (parsed[i].bad != nullptr) return {first[i] + parsed[i].cells, parsed[i].bad};
  return {std::min(first.back(), limit), nullptr};
}

}  // namespace

uint64_t ReadCells(const CellJob& job, uint64_t offset, float* out, uint64_t count) {
  ThreadPool* pool = job.options.pool;
  const uint64_t size = job.in.Size();
  const bool shared = pool != nullptr && pool->Size() > 1 && size > offset &&
                      size - offset >= job.tuning.parallelFrom;
  const std::size_t want = shared ? pool->Size() * job.tuning.chunkBytes : job.tuning.blockBytes;
  uint64_t done = 0;
  uint64_t pos = offset;
  std::optional<uint64_t> ctrlZ;
  while (done < count) {
    if (job.options.cancel != nullptr && job.options.cancel->load()) throw ReadCancelled();
    const Block block = NextBlock(job.in, pos, want, shared ? pool : nullptr);
    const char* begin = block.bytes.data();
    const char* end = begin + block.bytes.size();
    float* dest = out != nullptr ? out + done : nullptr;
    const Parsed parsed =
        shared ? ParseShared(*pool, block.bytes, dest, count - done, job.tuning.chunkBytes)
               : ParseCells(begin, end, dest, count - done);
    if (parsed.bad != nullptr) {
      const std::string text = tokens::Quote(tokens::TokenAt(parsed.bad, end));
      const uint64_t line = job.in.LineAt(pos + static_cast<uint64_t>(parsed.bad - begin));
      throw GridError(AtLine(job.name, line) + "cell " + std::to_string(done + parsed.cells + 1) +
                      " of " + std::to_string(count) + " is not a number: " + text);
    }
    done += parsed.cells;
    pos += block.bytes.size();
    AddProgress(job.options, block.bytes.size());
    ctrlZ = block.ctrlZ;
    if (block.last) break;
  }
  if (done < count)
    throw GridError(job.name + ": ends after " + std::to_string(done) + " of " +
                    std::to_string(count) + " cell values" +
                    (ctrlZ ? CtrlZNote(job.in.LineAt(*ctrlZ)) : ""));
  return pos;
}

}  // namespace qm
