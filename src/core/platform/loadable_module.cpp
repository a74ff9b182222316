// Shared libraries loaded at run time: dlopen wherever there is POSIX, also in
// the portable build, since nothing portable loads one.
#include "core/platform/platform.h"

#if defined(__unix__)
#define QM_HAVE_DLOPEN 1
#include <dlfcn.h>

#include <filesystem>
#include <system_error>
#else
#define QM_HAVE_DLOPEN 0
#endif

namespace qm {

#if QM_HAVE_DLOPEN

std::string ProgramFolder() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : program.parent_path().string();
}

void* LoadModuleSymbol(const std::string& path, const char* symbol, std::string& why) {
  // Its symbols stay its own, so that nothing it holds is taken for ours.
  void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    const char* error = ::dlerror();
    why = error ? error : path + ": cannot be loaded";
    return nullptr;
  }
  void* address = ::dlsym(module, symbol);
  if (address == nullptr) why = path + ": has no " + symbol;
  return address;
}

#else

std::string ProgramFolder() {
  return "";
}

void* LoadModuleSymbol(const std::string& path, const char*, std::string& why) {
  why = path + ": this system cannot load it";
  return nullptr;
}

#endif

}  // namespace qm
