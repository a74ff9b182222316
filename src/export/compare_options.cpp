#include "export/compare_options.h"

#include <charconv>
#include <cmath>

#include "export/option_values.h"

namespace qm {
namespace {

std::optional<double> Number(const std::string& text) {
  double value = 0;
  const char* end = text.data() + text.size();
  const auto [at, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || at != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace

bool TakeCompareOption(const std::vector<std::string>& args, std::size_t& i,
                       CompareRequest& request, std::string& problem) {
  const std::string& arg = args[i];
  std::optional<std::string> text;
  if (IsOption(arg, "--run")) {
    if (TakeValue("--run", args, i, text, problem)) request.runs.push_back({*text});
  } else if (arg == "--difference") {
    request.difference = true;
  } else if (arg == "--probability") {
    request.probability = true;
  } else if (IsOption(arg, "--tolerance")) {
    if (!TakeValue("--tolerance", args, i, text, problem)) return true;
    const std::optional<double> t = Number(*text);
    if (request.toleranceGiven) {
      problem = "--tolerance is given twice";
    } else if (!t || *t < 0) {
      problem = "--tolerance needs a depth of 0 or more, in metres, not '" + *text + "'";
    } else {
      request.tolerance = static_cast<float>(*t);
      request.toleranceGiven = true;
    }
  } else if (IsOption(arg, "--percentile")) {
    if (!TakeValue("--percentile", args, i, text, problem)) return true;
    const std::optional<double> p = Number(*text);
    if (request.percentile)
      problem = "--percentile is given twice";
    else if (!p || *p < 0 || *p > 100)
      problem = "--percentile needs a number from 0 to 100, not '" + *text + "'";
    else
      request.percentile = p;
  } else {
    return false;
  }
  return true;
}

std::string CompareRequestProblem(const CompareRequest& r, bool hasOut, bool frames, bool series) {
  if (r.runs.empty()) {
    if (r.Compares() || r.toleranceGiven)
      return "--difference, --probability, --percentile and --tolerance need runs given with --run";
    return "";
  }
  if (frames) return "frame files given before the first --run belong to no run";
  if (r.difference && r.Ensemble())
    return "--difference and --probability or --percentile: give one of them";
  if (r.difference && r.runs.size() != 2)
    return "--difference compares two runs, B against A; " + std::to_string(r.runs.size()) +
           " are given with --run";
  if (r.Compares() && !hasOut) return "--difference, --probability and --percentile need --out DIR";
  if (r.toleranceGiven && !r.difference) return "--tolerance goes with --difference";
  if (!r.Compares() && !series && r.runs.size() > 1)
    return "several runs are given; say what to make of them: --difference, --probability, "
           "--percentile P or --series COL,ROW";
  return "";
}

const char* CompareUsage() {
  return "  --run FILE ...  the files of one run (repeat for each run); the files after\n"
         "              it, up to the next --run, belong to it\n"
         "  --difference  with two runs A and B and --out: write B - A of each frame\n"
         "              (of B's latest frame at or before it, where both runs have times),\n"
         "              DIR/difference-0001.png ..., of the maximum depths,\n"
         "              DIR/max-difference.png, and of arrival and duration,\n"
         "              DIR/arrival-change.png and DIR/duration-change.png (in frames),\n"
         "              and, where both runs have velocity, DIR/max-speed-difference.png\n"
         "              and DIR/max-hazard-difference.png,\n"
         "              on a ramp centred on zero: blue shallower (earlier, shorter), red\n"
         "              deeper, white within the tolerance; prints the area newly\n"
         "              flooded and no longer flooded. B's grid is laid on A's: offset\n"
         "              grids are compared on their overlap, other cell sizes take the\n"
         "              value at each A cell's centre (said on standard error)\n"
         "  --tolerance T  depths within T metres are the same (default 0.01)\n"
         "  --probability  with --out: the runs are an ensemble's members; write\n"
         "              DIR/probability.png, the fraction of members wet at any time (with\n"
         "              --frame K: in frame K), DIR/members-max.png and\n"
         "              DIR/members-mean.png, of the members' maximum depths\n"
         "  --percentile P  with --out: also DIR/percentile-P.png, percentile P (0 to 100)\n"
         "              of the members' maximum depths, linear between ranks\n"
         "              With --grids, each of those maps is also written as .asc.\n"
         "  --series COL,ROW with several runs: one h column per run, named by its\n"
         "              folder; the cell is of the first run's grid\n";
}

}  // namespace qm
