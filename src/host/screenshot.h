// Pictures of the screen: page 0 of the machine written as a PNG in the EGA colours.
#pragma once

#include <filesystem>
#include <string>

#include "machine/machine.h"

namespace keth {

// Writes page 0; false with a message when the file cannot be written.
bool WriteScreenshot(const std::filesystem::path& path, const Machine& machine, std::string* error);

}  // namespace keth
