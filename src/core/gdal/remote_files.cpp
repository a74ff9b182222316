#include "core/gdal/remote_files.h"

#include <cpl_conv.h>
#include <cpl_error.h>
#include <cpl_string.h>
#include <cpl_vsi.h>

#include <cstdlib>
#include <regex>

#include "core/gdal/gdal_dataset.h"
#include "core/platform/remote_path.h"
#include "core/raster/grid_file.h"

namespace qm {

namespace {

// The size makes GDAL ask the server; whether a file exists alone it may
// answer from a listing of its folder.
constexpr int kAsked = VSI_STAT_EXISTS_FLAG | VSI_STAT_SIZE_FLAG;

std::string Header(char** headers, const char* name) {
  const char* value = CSLFetchNameValue(headers, name);  // names without regard to case
  return value ? value : "";
}

std::string WithoutSecrets(std::string text) {
  for (const char* secret : {"AWS_SECRET_ACCESS_KEY", "AWS_SESSION_TOKEN", "AWS_ACCESS_KEY_ID"}) {
    const char* value = CPLGetConfigOption(secret, nullptr);
    if (value == nullptr || std::string_view(value).size() < 4) continue;
    for (std::size_t at = text.find(value); at != std::string::npos; at = text.find(value, at))
      text.replace(at, std::string_view(value).size(), "***");
  }
  return text;
}

// Every address in `text` as RemoteAddressOf shows it.
std::string PlainAddresses(const std::string& text) {
  static const std::regex address(R"([A-Za-z][A-Za-z0-9+.-]*://[^\s'"<>]+)");
  std::string out;
  auto last = text.cbegin();
  for (std::sregex_iterator it(text.begin(), text.end(), address), end; it != end; ++it) {
    out.append(last, (*it)[0].first);
    out += RemoteAddressOf(it->str());
    last = (*it)[0].second;
  }
  out.append(last, text.cend());
  return out;
}

}  // namespace

std::optional<FileIdentity> RemoteIdentity(const std::string& path) {
  if (IsChunkStore(path)) return RemoteFileIdentity(0, "", 0);
  EnsureGdal();
  const GdalQuiet quiet;
  VSICurlPartialClearCache(path.c_str());
  VSIStatBufL stat{};
  if (VSIStatExL(path.c_str(), &stat, kAsked) != 0 || VSI_ISDIR(stat.st_mode)) return std::nullopt;
  char** headers = VSIGetFileMetadata(path.c_str(), "HEADERS", nullptr);
  const std::string etag = Header(headers, "ETag");
  CSLDestroy(headers);
  return RemoteFileIdentity(static_cast<uint64_t>(stat.st_size), etag,
                            static_cast<int64_t>(stat.st_mtime));
}

namespace {

void CPL_STDCALL KeepLast(CPLErr, CPLErrorNum, const char* message) {
  if (message != nullptr) *static_cast<std::string*>(CPLGetErrorHandlerUserData()) = message;
}

// Why the server gives nothing at `path`; "" when it gives something.
std::string StatFailure(const std::string& path) {
  QuietHdf5OnThisThread();
  std::string said;  // GDAL tells a server that does not answer as a warning
  CPLPushErrorHandlerEx(KeepLast, &said);
  VSICurlPartialClearCache(path.c_str());
  VSIStatBufL stat{};
  const bool there = VSIStatExL(path.c_str(), &stat, kAsked | VSI_STAT_SET_ERROR_FLAG) == 0;
  CPLPopErrorHandler();
  if (there) return "";
  // GDAL says nothing of a file its server does not have.
  return said.empty() ? "HTTP 404" : PlainNetworkText(said);
}

}  // namespace

std::string WhyRemoteFileMissing(const std::string& path) {
  EnsureGdal();
  const std::string why = StatFailure(path);
  return why.empty() ? "a folder, not a file" : why;
}

std::vector<std::string> ReadRemoteFolder(const std::string& folder) {
  EnsureGdal();
  const GdalQuiet quiet;
  VSICurlPartialClearCache(folder.c_str());
  char** names = VSIReadDir(folder.c_str());
  if (names == nullptr) {
    std::string why = GdalQuiet::LastError();
    if (why.empty()) why = StatFailure(folder);
    throw GridError(RemoteAddressOf(folder) + ": the folder cannot be listed" +
                    (why.empty() ? "" : ": " + why));
  }
  std::vector<std::string> out;
  for (char** name = names; *name; ++name) out.emplace_back(*name);
  CSLDestroy(names);
  return out;
}

std::string PlainNetworkText(std::string message) {
  static const std::regex code(R"(HTTP response code(?: on \S+?)?: (\d+))");
  std::smatch m;
  if (std::regex_search(message, m, code))
    message = m.prefix().str() +
              (m[1] == "0" ? std::string("no answer from the server") : "HTTP " + m[1].str()) +
              m.suffix().str();
  return WithoutSecrets(PlainAddresses(message));
}

void SetNetworkDefaults() {
  const std::pair<const char*, const char*> defaults[] = {
      {"GDAL_HTTP_MAX_RETRY", "4"},         // waits of about 0.5, 1, 2 and 4 s
      {"GDAL_HTTP_RETRY_DELAY", "0.5"},     // GDAL doubles it each time
      {"GDAL_HTTP_CONNECTTIMEOUT", "30"},   // s
      {"GDAL_HTTP_LOW_SPEED_TIME", "60"},   // s below the limit
      {"GDAL_HTTP_LOW_SPEED_LIMIT", "1"}};  // bytes a second
  for (const auto& [name, value] : defaults)
    if (CPLGetConfigOption(name, nullptr) == nullptr) CPLSetConfigOption(name, value);
}

}  // namespace qm
