#include "core/gdal/gdal_dataset.h"

#include <H5Epublic.h>
#include <cpl_conv.h>
#include <cpl_error.h>
#include <gdal.h>

#include <filesystem>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <utility>

#include "core/gdal/remote_files.h"
#include "core/platform/remote_path.h"
#include "core/raster/grid_file.h"
#include "core/raster/read_notes.h"
#include "core/text/ascii_case.h"

namespace qm {

void EnsureGdal() {
  static std::once_flag once;
  std::call_once(once, [] {
    // GDAL 3.6's NDF driver (a Landsat format no flood model writes) crashes
    // on a 70-byte file named *.nc that the fuzzer found; it is left out,
    // with any the user already skips.
    const char* skipped = CPLGetConfigOption("GDAL_SKIP", nullptr);
    const std::string skip = skipped && *skipped ? std::string(skipped) + " NDF" : "NDF";
    CPLSetConfigOption("GDAL_SKIP", skip.c_str());
    SetNetworkDefaults();
    GDALAllRegister();
  });
}

namespace {

// Like CPLQuietErrorHandler, but a warning is noted for the user, naming the
// file; errors are left to CPLGetLastErrorMsg.
void CPL_STDCALL NoteWarnings(CPLErr kind, CPLErrorNum, const char* message) {
  const auto* name = static_cast<const std::string*>(CPLGetErrorHandlerUserData());
  if (kind == CE_Warning && name != nullptr && !name->empty() && message != nullptr)
    NoteOnce(*name + ": " + PlainNetworkText(message));
}

}  // namespace

void QuietHdf5OnThisThread() {
  static thread_local const bool hdf5Quiet = H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr) >= 0;
  (void)hdf5Quiet;
}

GdalQuiet::GdalQuiet(std::string name) : name_(std::move(name)) {
  QuietHdf5OnThisThread();
  CPLPushErrorHandlerEx(NoteWarnings, &name_);
  CPLErrorReset();
}

GdalQuiet::~GdalQuiet() {
  CPLPopErrorHandler();
}

std::string GdalQuiet::LastError() {
  const char* text = CPLGetLastErrorMsg();
  return text ? PlainNetworkText(text) : "";
}

namespace {

// An ArraySource starts with a NUL, which no path or subdataset name holds.
constexpr char kArrayMark[] = "\0array ";
constexpr std::size_t kArrayMarkSize = sizeof kArrayMark - 1;

struct ArrayParts {
  std::size_t xDim = 0, yDim = 0;
  std::string variable, path;
};

std::optional<ArrayParts> PartsOf(const std::string& source) {
  if (source.compare(0, kArrayMarkSize, kArrayMark, kArrayMarkSize) != 0) return std::nullopt;
  std::istringstream in(source.substr(kArrayMarkSize));
  ArrayParts parts;
  std::size_t length = 0;
  in >> parts.xDim >> parts.yDim >> length;
  in.get();
  parts.variable.resize(length);
  in.read(parts.variable.data(), static_cast<std::streamsize>(length));
  std::getline(in, parts.path, '\0');
  return parts;
}

// The array as a classic raster; `owner` is the dataset it lives in.
GDALDatasetH OpenArray(const ArrayParts& parts, GDALDatasetH& owner) {
  owner = GDALOpenEx(parts.path.c_str(), GDAL_OF_MULTIDIM_RASTER | GDAL_OF_READONLY, nullptr,
                     nullptr, nullptr);
  if (owner == nullptr) return nullptr;
  GDALGroupH root = GDALDatasetGetRootGroup(owner);
  GDALMDArrayH array = root ? GDALGroupOpenMDArray(root, parts.variable.c_str(), nullptr) : nullptr;
  GDALDatasetH classic =
      array ? GDALMDArrayAsClassicDataset(array, parts.xDim, parts.yDim) : nullptr;
  if (array) GDALMDArrayRelease(array);
  if (root) GDALGroupRelease(root);
  return classic;
}

// A SAGA grid is its header (.sgrd) and its cells (.sdat); GDAL opens the
// cells, with the header beside them.
std::string SagaCells(const std::string& source) {
  constexpr std::string_view kHeader = ".sgrd";
  if (source.size() <= kHeader.size() ||
      AsciiLower(source.substr(source.size() - kHeader.size())) != kHeader)
    return source;
  const std::string stem = source.substr(0, source.size() - kHeader.size());
  for (const char* cells : {".sdat", ".SDAT"})
    if (std::filesystem::exists(stem + cells)) return stem + cells;
  return source;
}

}  // namespace

std::string ArraySource(const std::string& path, const std::string& variable, std::size_t xDim,
                        std::size_t yDim) {
  return std::string(kArrayMark, kArrayMarkSize) + std::to_string(xDim) + " " +
         std::to_string(yDim) + " " + std::to_string(variable.size()) + " " + variable + path;
}

GdalDataset::GdalDataset(const std::string& source, const std::string& name) {
  EnsureGdal();
  const GdalQuiet quiet(name);
  if (const std::optional<ArrayParts> parts = PartsOf(source)) {
    GDALDatasetH owner = nullptr;
    handle_ = OpenArray(*parts, owner);
    owner_ = owner;
  } else {
    handle_ = GDALOpenEx(SagaCells(source).c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY, nullptr,
                         nullptr, nullptr);
  }
  if (handle_ == nullptr) {
    if (owner_) GDALClose(owner_);
    std::string why = GdalQuiet::LastError();
    // GDAL may know from the folder's listing that the file is not there.
    if (why.empty() && IsRemotePath(source) && !RemoteIdentity(source))
      why = WhyRemoteFileMissing(source);
    if (why.empty()) why = "not a grid file that the ASCII reader or GDAL can read";
    throw GridError(name + ": " + why);
  }
}

GdalDataset::~GdalDataset() {
  const GdalQuiet quiet;  // closing may be done on another thread
  GDALClose(handle_);
  if (owner_) GDALClose(owner_);
}

int GdalDataset::Cols() const {
  return GDALGetRasterXSize(handle_);
}

int GdalDataset::Rows() const {
  return GDALGetRasterYSize(handle_);
}

int GdalDataset::BandCount() const {
  return GDALGetRasterCount(handle_);
}

std::string GdalDataset::Item(const std::string& key) const {
  const char* value = GDALGetMetadataItem(handle_, key.c_str(), nullptr);
  return value ? value : "";
}

std::vector<std::string> GdalDataset::Items(const char* domain) const {
  std::vector<std::string> out;
  for (char** item = GDALGetMetadata(handle_, domain); item && *item; ++item)
    out.emplace_back(*item);
  return out;
}

}  // namespace qm
