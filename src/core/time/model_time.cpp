#include "core/time/model_time.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "core/time/cf_time.h"

namespace qm {

namespace {

constexpr double kDay = 86400;

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Reads 1 to `most` digits at `at`.
std::optional<int> Digits(std::string_view text, std::size_t& at, std::size_t most) {
  std::size_t end = at;
  while (end < text.size() && end - at < most && IsDigit(text[end])) ++end;
  if (end == at) return std::nullopt;
  int value = 0;
  std::from_chars(text.data() + at, text.data() + end, value);
  at = end;
  return value;
}

bool Take(std::string_view text, std::size_t& at, char c) {
  if (at < text.size() && text[at] == c) {
    ++at;
    return true;
  }
  return false;
}

// "2024-05-01", "2024-5-1 6:00", "2024-05-01T06:00:00.5Z", "...+02:00".
std::optional<double> DateSeconds(std::string_view text) {
  std::size_t at = 0;
  const auto y = Digits(text, at, 4);
  if (!y || !Take(text, at, '-')) return std::nullopt;
  const auto m = Digits(text, at, 2);
  if (!m || !Take(text, at, '-')) return std::nullopt;
  const auto d = Digits(text, at, 2);
  if (!d) return std::nullopt;
  using namespace std::chrono;
  const year_month_day date{year{*y}, month{static_cast<unsigned>(*m)},
                            day{static_cast<unsigned>(*d)}};
  if (!date.ok()) return std::nullopt;
  double seconds = static_cast<double>(sys_days{date}.time_since_epoch().count()) * kDay;
  if (at == text.size()) return seconds;
  if (!Take(text, at, 'T') && !Take(text, at, ' ')) return std::nullopt;
  const auto hh = Digits(text, at, 2);
  if (!hh || *hh > 24 || !Take(text, at, ':')) return std::nullopt;
  const auto mm = Digits(text, at, 2);
  if (!mm || *mm > 59) return std::nullopt;
  double ss = 0;
  if (Take(text, at, ':')) {
    const std::size_t from = at;
    while (at < text.size() && (IsDigit(text[at]) || text[at] == '.')) ++at;
    const auto [end, ec] = std::from_chars(text.data() + from, text.data() + at, ss);
    if (ec != std::errc() || end != text.data() + at || !(ss < 61)) return std::nullopt;
  }
  seconds += *hh * 3600.0 + *mm * 60.0 + ss;
  const std::string_view zone = text.substr(at);
  if (zone.empty() || zone == "Z" || zone == " UTC" || zone == "UTC") return seconds;
  if (zone.size() == 6 && (zone[0] == '+' || zone[0] == '-') && zone[3] == ':') {
    std::size_t z = 1;
    const auto oh = Digits(zone, z, 2);
    ++z;
    const auto om = Digits(zone, z, 2);
    if (!oh || !om || z != zone.size()) return std::nullopt;
    const double offset = *oh * 3600.0 + *om * 60.0;
    return zone[0] == '+' ? seconds - offset : seconds + offset;
  }
  return std::nullopt;
}

// "3600 s", "1.5h": the number and the unit's text after it.
std::optional<std::pair<double, std::string_view>> NumberAndUnit(std::string_view text) {
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end == text.data()) return std::nullopt;
  std::string_view unit = text.substr(static_cast<std::size_t>(end - text.data()));
  if (!unit.empty() && unit.front() == ' ') unit.remove_prefix(1);
  if (unit.empty() || !std::isfinite(value)) return std::nullopt;
  return std::pair{value, unit};
}

struct Civil {
  int year;
  unsigned month, day;
  long long secondOfDay;
};

std::optional<Civil> CivilOf(double seconds) {
  // Outside the years 1 to 9999 a date is a fill value, not a model's time.
  if (!std::isfinite(seconds) || seconds < -62135596800.0 || seconds >= 253402300800.0)
    return std::nullopt;
  const auto whole = static_cast<long long>(std::llround(seconds));
  long long days = whole / 86400;
  long long rest = whole % 86400;
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  using namespace std::chrono;
  const year_month_day date{sys_days{std::chrono::days{days}}};
  return Civil{static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
               static_cast<unsigned>(date.day()), rest};
}

// Beyond a billion years no model runs; a fill value or a broken axis.
bool ElapsedShown(double seconds) {
  return std::isfinite(seconds) && std::fabs(seconds) <= 3.2e16;
}

}  // namespace

bool Shown(const ModelTime& time) {
  switch (time.kind) {
    case ModelTime::Kind::None:
      return false;
    case ModelTime::Kind::Elapsed:
      return ElapsedShown(time.seconds);
    case ModelTime::Kind::Date:
      break;
  }
  return CivilOf(time.seconds).has_value();
}

std::string ElapsedText(double seconds) {
  if (!ElapsedShown(seconds)) return "time unknown";
  std::string sign;
  if (seconds < 0) {
    sign = "-";
    seconds = -seconds;
  }
  // Whole seconds are shown as days, hours and minutes; a time with a
  // fraction of a second, or under a minute, in seconds.
  const double whole = std::round(seconds);
  if (std::fabs(seconds - whole) > 1e-6 * std::max(1.0, seconds) || (whole < 60 && whole != 0)) {
    char text[64];
    std::snprintf(text, sizeof text, "%.6g s", seconds);
    return sign + text;
  }
  auto total = static_cast<long long>(whole);
  const long long days = total / 86400;
  const long long hours = total % 86400 / 3600;
  const long long minutes = total % 3600 / 60;
  const long long rest = total % 60;
  std::string out;
  auto add = [&](long long n, const char* unit) {
    if (n == 0) return;
    if (!out.empty()) out += ' ';
    out += std::to_string(n) + " " + unit;
  };
  add(days, "d");
  add(hours, "h");
  add(minutes, "min");
  add(rest, "s");
  if (out.empty()) out = "0 s";
  return sign + out;
}

std::string TimeText(const ModelTime& time) {
  switch (time.kind) {
    case ModelTime::Kind::None:
      return "";
    case ModelTime::Kind::Elapsed:
      return ElapsedText(time.seconds);
    case ModelTime::Kind::Date:
      break;
  }
  const auto c = CivilOf(time.seconds);
  if (!c) return "time unknown";
  char text[40];
  const long long h = c->secondOfDay / 3600, m = c->secondOfDay % 3600 / 60,
                  s = c->secondOfDay % 60;
  if (s == 0)
    std::snprintf(text, sizeof text, "%04d-%02u-%02u %02lld:%02lld", c->year, c->month, c->day, h,
                  m);
  else
    std::snprintf(text, sizeof text, "%04d-%02u-%02u %02lld:%02lld:%02lld", c->year, c->month,
                  c->day, h, m, s);
  return text;
}

std::string CsvTime(const ModelTime& time) {
  if (time.kind == ModelTime::Kind::Elapsed) {
    if (!ElapsedShown(time.seconds)) return "";
    char text[32];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, time.seconds);
    return ec == std::errc() ? std::string(text, end) : "";
  }
  if (time.kind != ModelTime::Kind::Date) return "";
  const auto c = CivilOf(time.seconds);
  if (!c) return "";
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02lld:%02lld:%02lldZ", c->year, c->month,
                c->day, c->secondOfDay / 3600, c->secondOfDay % 3600 / 60, c->secondOfDay % 60);
  return text;
}

std::optional<ModelTime> StatedTime(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
    text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
    text.remove_suffix(1);
  if (const auto date = DateSeconds(text)) return ModelTime::Date(*date);
  const auto number = NumberAndUnit(text);
  if (!number || number->second.find(' ') != std::string_view::npos) return std::nullopt;
  const auto unit = CfUnitSeconds(std::string(number->second));
  if (!unit) return std::nullopt;
  return ModelTime::Elapsed(number->first * *unit);
}

std::optional<double> TimeUnitSeconds(std::string_view unit) {
  if (unit == "s") return 1.0;
  if (unit == "min") return 60.0;
  if (unit == "h") return 3600.0;
  if (unit == "d") return kDay;
  return std::nullopt;
}

std::optional<double> TimeStepSeconds(std::string_view step) {
  const auto number = NumberAndUnit(step);
  if (!number || !(number->first > 0)) return std::nullopt;
  const auto unit = TimeUnitSeconds(number->second);
  if (!unit) return std::nullopt;
  return number->first * *unit;
}

}  // namespace qm
