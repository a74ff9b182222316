#include "core/text/legend_ticks.h"

#include <algorithm>
#include <cmath>

#include "core/text/status_text.h"

namespace qm {
namespace {

constexpr int kFewest = 4;
constexpr int kMost = 6;
// Quotients within this of a whole number count as whole: 0.3 / 0.1 is 3.
constexpr double kSlack = 1e-9;

// A step of Tenths tenths times 10^Exponent; whole tenths keep the arithmetic exact.
struct Step {
  int Tenths;
  int Exponent;

  double Size() const { return Tenths * std::pow(10.0, Exponent - 1); }
  // The k-th multiple, as close to the decimal number as a double gets.
  double Multiple(long long k) const {
    const double tenths = static_cast<double>(k) * Tenths;
    return Exponent - 1 >= 0 ? tenths * std::pow(10.0, Exponent - 1)
                             : tenths / std::pow(10.0, 1 - Exponent);
  }
  int Decimals() const {
    const int fraction = Tenths % 10 != 0 ? 1 : 0;
    return std::max(0, fraction - Exponent);
  }
};

// In order of preference. Neighbours are at most 1.5 apart, and a step of
// span/6 to span/4 always gives 4 to 6 ticks, so one of them always fits.
constexpr int kMantissaTenths[] = {10, 20, 50, 25, 40, 30, 15, 75};

struct Multiples {
  long long First;
  long long Last;
  long long Count() const { return Last - First + 1; }
};

Multiples MultiplesInside(double lo, double hi, double step) {
  return {static_cast<long long>(std::ceil(lo / step - kSlack)),
          static_cast<long long>(std::floor(hi / step + kSlack))};
}

std::vector<LegendTick> TicksOf(const Step& step, const Multiples& multiples) {
  std::vector<LegendTick> ticks;
  for (long long k = multiples.First; k <= multiples.Last; ++k) {
    const double value = step.Multiple(k);
    ticks.push_back({value, FormatFixed(value, 0, step.Decimals())});
  }
  return ticks;
}

}  // namespace

std::vector<LegendTick> LegendTicks(float lo, float hi) {
  if (!std::isfinite(lo) || !std::isfinite(hi) || lo > hi) return {};
  if (lo == hi) return {{lo, FormatFixed(lo, 0, 2)}};
  const double span = static_cast<double>(hi) - static_cast<double>(lo);
  const int exponent = static_cast<int>(std::floor(std::log10(span / 5.0)));
  for (int tenths : kMantissaTenths) {
    for (int e = exponent - 1; e <= exponent + 1; ++e) {
      const Step step{tenths, e};
      const Multiples multiples = MultiplesInside(lo, hi, step.Size());
      if (multiples.Count() >= kFewest && multiples.Count() <= kMost)
        return TicksOf(step, multiples);
    }
  }
  return {};  // not reached for finite ranges
}

std::size_t TickStride(std::size_t ticks, int length, int textHeight) {
  std::size_t every = 1;
  const auto room = static_cast<std::size_t>(std::max(length, 0));
  const auto height = static_cast<std::size_t>(std::max(textHeight, 0));
  while (ticks > every && room * every < height * (ticks - 1)) every *= 2;
  return every;
}

}  // namespace qm
