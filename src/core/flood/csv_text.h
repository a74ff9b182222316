// Text for the CSV that scripts and spreadsheets read: numbers that read back
// exactly, empty fields for no data, quoted names.
#pragma once

#include <string>
#include <string_view>

namespace qm {

// The shortest text that reads back as exactly `value`; empty for NaN.
std::string CsvNumber(float value);
std::string CsvNumber(double value);
// The text as one field: quoted (quotes doubled) when it holds a comma, a
// quote or a line end.
std::string CsvField(std::string_view text);

}  // namespace qm
