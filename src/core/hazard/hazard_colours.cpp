#include "core/hazard/hazard_colours.h"

#include <array>

namespace qm {
namespace {

constexpr std::array<uint32_t, 4> kUk = {0x8fd18a, 0xf5e050, 0xf29a38, 0xd7301f};
constexpr std::array<uint32_t, 6> kArr = {0x8fd18a, 0xd9ef8b, 0xf5e050,
                                          0xf29a38, 0xd7301f, 0x6a1b6e};

}  // namespace

uint32_t HazardClassColour(HazardScheme scheme, int hazardClass) {
  if (hazardClass < 1 || hazardClass > HazardClassCount(scheme)) return 0;
  const auto i = static_cast<std::size_t>(hazardClass - 1);
  return scheme == HazardScheme::Uk ? kUk[i] : kArr[i];
}

}  // namespace qm
