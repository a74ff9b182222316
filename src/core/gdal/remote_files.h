// Files on a server through GDAL's network file systems: the version its
// server states, the names of a remote folder, and GDAL's network failures
// in the words a user reads, without keys or signatures.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/platform/platform.h"

namespace qm {

// Asked of the server now: GDAL's remembered answers for the file are
// dropped first, so that a change or a deletion is seen. None when the
// file is not there.
std::optional<FileIdentity> RemoteIdentity(const std::string& path);

// Why the remote file cannot be had: "HTTP 404", or GDAL's reason.
std::string WhyRemoteFileMissing(const std::string& path);

// The names in the remote folder `folder`. Throws GridError naming it when
// it cannot be listed.
std::vector<std::string> ReadRemoteFolder(const std::string& folder);

// GDAL's message as a user reads it: "HTTP response code: 404" is "HTTP
// 404", and no address in it keeps its query or credentials, nor any text
// the AWS keys.
std::string PlainNetworkText(std::string message);

// A server that fails for a moment (429, 502, 503, 504) is asked again,
// each time after a longer wait; one that says nothing for a minute is left.
// What the user set in the environment stays.
void SetNetworkDefaults();

}  // namespace qm
