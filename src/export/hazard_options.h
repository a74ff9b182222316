// The options of quillmere-export for velocity and hazard: the hazard maps
// over the run, the debris factor and class scheme they use, and arrows
// over the pictures.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/flood/hazard_maps.h"
#include "core/view/arrow_layout.h"

namespace qm {

struct HazardRequest {
  std::vector<HazardMap> maps;                  // --max-speed, --max-hazard, --hazard-classes
  HazardScheme scheme = HazardScheme::Uk;       // --hazard-classes uk|arr
  double debrisFactor = kDefaultDebrisFactor;   // --debris-factor DF
  bool arrows = false;                          // --arrows
  int32_t arrowSpacing = kDefaultArrowSpacing;  // --arrow-spacing N

  bool NeedsVelocity() const { return !maps.empty() || arrows; }
};

// When args[i] is one of these options, takes it (and its value) into
// `request` and returns true; `problem` then tells what is wrong with it.
bool TakeHazardOption(const std::vector<std::string>& args, std::size_t& i, HazardRequest& request,
                      std::string& problem);

const char* HazardUsage();

}  // namespace qm
