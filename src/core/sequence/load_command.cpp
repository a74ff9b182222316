#include "core/sequence/load_command.h"

#include <exception>
#include <new>
#include <string>

#include "core/raster/grid_file.h"
#include "core/render/float_fault.h"

namespace qm {

namespace {

std::string Renamed(std::string message, std::string_view name, std::string_view shownAs) {
  if (shownAs.empty() || message.compare(0, name.size(), name) != 0) return message;
  return std::string(shownAs) + message.substr(name.size());
}

}  // namespace

void RethrowAsLoadError(std::string_view name, std::string_view shownAs) {
  const std::string prefix = std::string(shownAs.empty() ? name : shownAs) + ": ";
  try {
    throw;
  } catch (const ReadCancelled&) {
    throw;
  } catch (const LoadError& e) {
    if (shownAs.empty()) throw;
    throw LoadError(Renamed(e.what(), name, shownAs));
  } catch (const GridError& e) {
    throw LoadError(Renamed(e.what(), name, shownAs));
  } catch (const FloatFault& e) {
    throw LoadError(prefix + e.what());
  } catch (const std::bad_alloc&) {
    throw LoadError(prefix + "not enough memory to hold this file");
  } catch (const std::exception& e) {
    throw LoadError(prefix + e.what());
  }
}

void ThrowIfCancelled(const LoadProgress* progress) {
  if (progress && progress->cancel.load(std::memory_order_relaxed)) throw ReadCancelled();
}

void SetProgressTotal(LoadProgress* progress, uint64_t units) {
  if (!progress) return;
  progress->done.store(0, std::memory_order_relaxed);
  progress->total.store(units, std::memory_order_relaxed);
}

void AddProgress(LoadProgress* progress, uint64_t units) {
  AddProgress(progress ? &progress->done : nullptr, units);
}

}  // namespace qm
