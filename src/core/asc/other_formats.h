// Text formats that are not Esri ASCII grids but are opened by mistake for
// one, so a refusal can say what the file is instead of which entry it breaks.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qm {

// "a GRASS ASCII raster", "an R data file", "a CSV table", from the first
// bytes of a file; none when they look like none of them.
std::optional<std::string> OtherTextFormat(std::string_view start);

// Whether the first bytes of a file are a GRASS ASCII raster's header.
bool IsGrassAscii(std::string_view start);

}  // namespace qm
