#include "core/sequence/quantity_picture.h"

#include <limits>

#include "core/sequence/legend_ranges.h"
#include "core/text/status_text.h"

namespace qm {

namespace {

std::string TitleWithUnit(Quantity q) {
  return std::string(QuantityTitle(q)) + " (" + std::string(QuantityUnit(q)) + ")";
}

}  // namespace

// The frames' own depth is drawn as it always was, by the sequence itself.
bool DrawnAsFrame(const Workspace& sequence, Quantity q) {
  const RunQuantities& quantities = sequence.Quantities();
  return !quantities.Has(q) || (q == Quantity::Depth && quantities.Primary() == Quantity::Depth);
}

FramePicture QuantityPicture(const Workspace& sequence, Quantity q, int32_t k) {
  if (DrawnAsFrame(sequence, q) || sequence.TerrainOnly()) return sequence.PictureOf(k);
  const RunQuantities& quantities = sequence.Quantities();
  RenderParams params = sequence.ColourParams();
  const ValueRange range = quantities.Range(q);
  params.HMin = range.Min;
  params.HMax = range.Max;
  params.WetThreshold = ShownThreshold(q);
  params.HNoData = std::numeric_limits<float>::quiet_NaN();
  return FramePicture{quantities.CellsOf(q, k), sequence.SharedDem(), params};
}

LegendRanges QuantityLegend(const Workspace& sequence, Quantity q) {
  LegendRanges ranges = LegendRangesOf(sequence);
  if (DrawnAsFrame(sequence, q)) return ranges;
  const ValueRange range = sequence.Quantities().Range(q);
  ranges.HasDepth = range.Min <= range.Max;
  ranges.HMin = range.Min;
  ranges.HMax = range.Max;
  ranges.Title = TitleWithUnit(q);
  return ranges;
}

std::string QuantityRangeText(const Workspace& sequence, Quantity q) {
  if (DrawnAsFrame(sequence, q)) return sequence.HRangeText();
  const ValueRange range = sequence.Quantities().Range(q);
  if (range.Min > range.Max) return std::string(QuantityTitle(q)) + ": no data";
  return RangeText(std::string(QuantityTitle(q)) + " Range: ", range.Min, range.Max) + " " +
         std::string(QuantityUnit(q));
}

std::string QuantityNamesText(const Workspace& sequence) {
  std::string names;
  for (Quantity q : sequence.Quantities().Available())
    names += (names.empty() ? "" : ", ") + std::string(QuantityName(q));
  return names;
}

}  // namespace qm
