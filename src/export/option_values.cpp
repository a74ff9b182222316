#include "export/option_values.h"

namespace qm {

bool IsOption(std::string_view arg, std::string_view name) {
  return arg == name || (arg.size() > name.size() && arg.substr(0, name.size()) == name &&
                         arg[name.size()] == '=');
}

bool TakeValue(std::string_view name, const std::vector<std::string>& args, std::size_t& i,
               std::optional<std::string>& slot, std::string& problem) {
  const std::string_view arg = args[i];
  std::optional<std::string> value;
  if (arg.size() > name.size()) {
    value = std::string(arg.substr(name.size() + 1));
  } else if (i + 1 < args.size()) {
    value = args[++i];
  }
  if (!value || value->empty()) {
    problem = std::string(name) + " needs a value";
  } else if (slot) {
    problem = std::string(name) + " is given twice";
  } else {
    slot = std::move(value);
  }
  return problem.empty();
}

}  // namespace qm
