// The command line: the banner, the option switches and long options
// applied from left to right, the file arguments (standard input among
// them), the output directory and the usage text.
#pragma once

#include <string>
#include <vector>

#include "cutting/run_state.h"

namespace vantelle {

// Reads the suffix after the switch letter at `*pos`: a run of digits gives
// its value (saturating, never wrapping), '+' gives 1, '-' gives 0, anything
// else -1. A consumed suffix leaves *pos on its last byte.
int switch_suffix(const std::string& arg, size_t* pos);

// Toggles `bit` without a suffix, clears it for a zero suffix, else sets it.
void apply_switch(RunState& st, const std::string& arg, size_t* pos, uint16_t bit);

// Runs the whole tool on `args` (args[0] is the program's path). Returns the
// exit status: 0 when every file argument matched and every processed file
// was cut (or for --help and --version, or -i without a file argument), 1
// when some failed or matched nothing, a switch or option was unknown, or
// the console could not be written, 2 when none was processed (or the
// output directory could not be made, or -i without a file argument found
// no LST.TXT), 128 + the signal after an interrupt.
int run_vantelle(RunState& st, const std::vector<std::string>& args);

}  // namespace vantelle
