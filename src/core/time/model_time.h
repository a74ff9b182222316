// A frame's model time, and every text made of one: the label's "1 h 30 min"
// or "2024-05-01 06:00", and the CSVs' seconds or ISO 8601.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qm {

struct ModelTime {
  enum class Kind : uint8_t { None, Elapsed, Date };
  Kind kind = Kind::None;
  // Since the model's start (Elapsed), or since 1970-01-01 00:00 UTC (Date).
  double seconds = 0;

  static ModelTime Elapsed(double s) { return {Kind::Elapsed, s}; }
  static ModelTime Date(double s) { return {Kind::Date, s}; }
  bool Known() const { return kind != Kind::None; }
  bool operator==(const ModelTime&) const = default;
};

// Whether `time` is one a model can have: known, and not a fill value (an
// elapsed time beyond a billion years, a date outside the years 1 to 9999).
bool Shown(const ModelTime& time);

// "0 s", "45 s", "12.5 s", "15 min", "2 h 30 min", "3 h", "1 d 2 h 5 min",
// "-30 min"; "time unknown" for what no model runs to (a fill value).
std::string ElapsedText(double seconds);

// The label's text: ElapsedText, or "2024-05-01 06:00" (with ":30" when the
// seconds are not 0); "time unknown" for a date outside the years 1 to 9999;
// "" without a time.
std::string TimeText(const ModelTime& time);

// A CSV's cell: the seconds ("5400", "12.5"), or ISO 8601 in UTC
// ("2024-05-01T06:00:00Z"); "" without a time or for an unknown one.
std::string CsvTime(const ModelTime& time);

// A time a file states in text, taken only in clear forms: a date
// ("2024-05-01", "2024-05-01T06:00:00Z", "2024-05-01 06:00", with an offset
// "+02:00") or a number with a unit ("3600 s", "1.5h", "90 minutes").
std::optional<ModelTime> StatedTime(std::string_view text);

// The seconds of a unit given on the command line: "s", "min", "h" or "d".
std::optional<double> TimeUnitSeconds(std::string_view unit);

// The seconds of a step given on the command line, a positive number with
// one of those units: "300s", "5 min", "0.5h".
std::optional<double> TimeStepSeconds(std::string_view step);

}  // namespace qm
