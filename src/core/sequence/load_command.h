// How a loading command reports failure and progress.
#pragma once

#include <atomic>
#include <cstdint>
#include <stdexcept>
#include <string_view>

namespace qm {

// A loading command failed; the state is as it was. The message names the file.
class LoadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Shared with a progress display on another thread.
struct LoadProgress {
  std::atomic<uint64_t> done{0};   // bytes read plus cells coloured, in work units
  std::atomic<uint64_t> total{0};  // set once the command knows its work
  std::atomic<bool> cancel{false};
};

// Call inside a catch block: rethrows the exception being handled as a
// LoadError whose message names `name` (reader errors already do). A
// cancellation passes through unchanged.
// With `shownAs`, a message that starts with `name` starts with it instead
// (a file that shares its name with another chosen one).
[[noreturn]] void RethrowAsLoadError(std::string_view name, std::string_view shownAs = {});

// Throws ReadCancelled when the user asked to stop.
void ThrowIfCancelled(const LoadProgress* progress);
// Starts the count at 0 of `units`.
void SetProgressTotal(LoadProgress* progress, uint64_t units);
void AddProgress(LoadProgress* progress, uint64_t units);

}  // namespace qm
