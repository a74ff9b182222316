// How an error message is shown to the user, in the window and on the command line.
#pragma once

#include <string>
#include <string_view>

namespace qm {

// Appends "." unless the message is empty or already ends in a character coded
// at or below ".", so "...)" and "...!" stay as they are.
std::string WithFullStop(std::string_view message);

}  // namespace qm
