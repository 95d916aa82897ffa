// Pictures of the screen: page 0 of the machine written as a PNG in the EGA colours.
#pragma once

#include <filesystem>
#include <string>

#include "machine/machine.h"

namespace keth {

// Writes page 0; false with a message when the file cannot be written.
bool WriteScreenshot(const std::filesystem::path& path, const Machine& machine, std::string* error);

// A key script's picture, as both hosts take it: page 0 of `machine` when a machine is
// attached (nothing before that). A file that cannot be written is reported on stderr and
// the run goes on, so that a bad picture path never stops a script.
void TakeScriptShot(const std::filesystem::path& path, const Machine* machine);

}  // namespace keth
