#include "core/platform/remote_path.h"

#include <array>
#include <atomic>
#include <filesystem>
#include <limits>

namespace qm {

namespace {

constexpr std::array<std::string_view, 8> kRemoteSystems = {
    "/vsicurl/", "/vsicurl_streaming/", "/vsis3/",   "/vsis3_streaming/", "/vsigs/",
    "/vsiaz/",   "/vsiadls/",           "/vsiswift/"};

bool StartsWith(std::string_view text, std::string_view start) {
  return text.substr(0, start.size()) == start;
}

// Set once before any file is read, read by every thread.
std::atomic<std::optional<FileIdentity> (*)(const std::string&)> theIdentity{nullptr};
std::atomic<std::string (*)(const std::string&)> theWhy{nullptr};

}  // namespace

bool IsRemotePath(std::string_view path) {
  for (const std::string_view system : kRemoteSystems)
    if (StartsWith(path, system)) return true;
  return false;
}

std::string GdalPathOf(std::string_view location) {
  if (StartsWith(location, "http://") || StartsWith(location, "https://"))
    return "/vsicurl/" + std::string(location);
  if (StartsWith(location, "s3://")) return "/vsis3/" + std::string(location.substr(5));
  return std::string(location);
}

std::string RemoteAddressOf(std::string_view path) {
  std::string address;
  if (StartsWith(path, "/vsis3/") || StartsWith(path, "/vsis3_streaming/")) {
    address = "s3://" + std::string(path.substr(path.find('/', 1) + 1));
  } else {
    for (const std::string_view system : kRemoteSystems)
      if (StartsWith(path, system)) {
        path.remove_prefix(system.size());
        break;
      }
    address = std::string(path);
  }
  const std::size_t query = address.find_first_of("?#");
  if (query != std::string::npos) address.erase(query);
  // user:password@ of an http address.
  const std::size_t scheme = address.find("://");
  if (scheme != std::string::npos) {
    const std::size_t hostStart = scheme + 3;
    const std::size_t hostEnd = address.find('/', hostStart);
    const std::size_t at =
        address.rfind('@', hostEnd == std::string::npos ? address.size() : hostEnd);
    if (at != std::string::npos && at >= hostStart) address.erase(hostStart, at + 1 - hostStart);
  }
  return address;
}

bool IsChunkStore(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  constexpr std::string_view kZarr = ".zarr";
  return path.size() > kZarr.size() && path.substr(path.size() - kZarr.size()) == kZarr;
}

std::string AbsoluteLocation(const std::string& path) {
  if (IsRemotePath(path)) return path;
  return std::filesystem::absolute(path).lexically_normal().string();
}

FileIdentity RemoteFileIdentity(uint64_t size, std::string_view etag, int64_t lastModified) {
  FileIdentity file;
  // Apart from every local file's device, so that no local identity equals it.
  file.device = Fnv1a("remote");
  file.size = size;
  file.inode = etag.empty() ? 0 : Fnv1a(etag);
  file.modifiedNs = lastModified * 1'000'000'000;
  if (etag.empty() && lastModified == 0) file.modifiedNs = std::numeric_limits<int64_t>::max();
  return file;
}

void SetRemoteFiles(const RemoteFiles& files) {
  theIdentity.store(files.identity);
  theWhy.store(files.whyMissing);
}

std::optional<FileIdentity> RemoteIdentityOf(const std::string& path) {
  const auto identity = theIdentity.load();
  return identity ? identity(path) : std::nullopt;
}

std::string WhyRemoteMissing(const std::string& path) {
  const auto why = theWhy.load();
  return why ? why(path) : "cannot be read without the GDAL module";
}

}  // namespace qm
