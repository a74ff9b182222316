// Reading the values of quillmere-export's options.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

// Whether `arg` is `name` or `name=VALUE`.
bool IsOption(std::string_view arg, std::string_view name);

// Takes the value of `--name VALUE` or `--name=VALUE` into `slot`. Returns
// false (and sets `problem`) when it is missing or given twice.
bool TakeValue(std::string_view name, const std::vector<std::string>& args, std::size_t& i,
               std::optional<std::string>& slot, std::string& problem);

}  // namespace qm
