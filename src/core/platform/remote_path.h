// Files on a server, read through GDAL's virtual file systems: the address
// as a user writes it (https://host/run/h-0001.tif, s3://bucket/run/h-1.tif),
// the path GDAL reads it by (/vsicurl/https://..., /vsis3/bucket/...), and
// the text that names it in messages, without credentials.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/platform/platform.h"

namespace qm {

// Whether `path` is read from a server (GDAL's network file systems).
bool IsRemotePath(std::string_view path);

// An address of the web or of object storage as GDAL reads it; any other
// text (a local path, a /vsi path already) unchanged.
std::string GdalPathOf(std::string_view location);

// A remote path as its address, for messages and labels: no user name or
// password, no query (where signed addresses keep their keys).
std::string RemoteAddressOf(std::string_view path);

// Whether `path` names a store of chunked arrays (a Zarr folder, local or
// remote): GDAL reads it whole, and nothing tells one version of it from
// another short of reading every chunk.
bool IsChunkStore(std::string_view path);

// An absolute local path, lexically normal; a remote path as it is (its
// "//" is part of the address).
std::string AbsoluteLocation(const std::string& path);

// A remote file's identity from what its server says: its size, and its
// ETag and Last-Modified (0 when not sent; seconds since 1970). Without
// either nothing tells its versions apart: it then never counts as settled
// (its time lies at the clock's end), so no copy of it is ever kept.
FileIdentity RemoteFileIdentity(uint64_t size, std::string_view etag, int64_t lastModified);

// What knows remote files: set by the part that can ask their servers (the
// GDAL module). Without it a remote file has no identity.
struct RemoteFiles {
  // The file's version on its server; none when it is not there.
  std::optional<FileIdentity> (*identity)(const std::string& path) = nullptr;
  // Why it cannot be had, in the server's words: "HTTP 404".
  std::string (*whyMissing)(const std::string& path) = nullptr;
};
void SetRemoteFiles(const RemoteFiles& files);
std::optional<FileIdentity> RemoteIdentityOf(const std::string& path);
std::string WhyRemoteMissing(const std::string& path);

}  // namespace qm
