// The command line sorted out before anything is done: the options that
// hold for the whole run wherever they stand, and, in their order, the
// arguments that act where they stand (switches, modes and file arguments).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/host.h"

namespace vantelle {

enum class ArgKind {
  kSwitches,       // switch letters with their suffixes ("-lc", "-l+c-", "/d1")
  kMode,           // a long option that sets or clears a mode ("--library", "--no-utf8")
  kUnknownOption,  // a long option that is none of the tool's
  kFile,           // a file argument: a path or a pattern
  kStdin,          // "-": standard input
};

struct Argument {
  ArgKind kind;
  std::string text;  // as given
  uint16_t bit = 0;  // kMode: the option bit
  bool on = false;   // kMode: set it, else clear it
};

// What a run shows instead of cutting anything.
enum class Answer { kCut, kHelp, kVersion };  // kCut: none, the run cuts

struct CommandLine {
  Answer answer = Answer::kCut;  // the first of --help and --version
  bool quiet = false;            // --quiet
  // --output-dir: the directory of every file the run reads or writes by a
  // fixed name; the last one given counts.
  std::optional<std::string> output_dir;
  bool output_dir_missing = false;  // an --output-dir without its directory
  std::vector<Argument> arguments;
};

// Reads `args` (args[0] is the program's path). "--" makes every later
// argument a file argument; "-" is standard input wherever it stands.
CommandLine read_command_line(const Host& host, const std::vector<std::string>& args);

}  // namespace vantelle
