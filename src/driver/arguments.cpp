#include "driver/arguments.h"

#include <string_view>

#include "cutting/run_state.h"

namespace vantelle {

namespace {

// The long options that set a mode, as its switch letter does.
struct ModeName {
  std::string_view name;
  uint16_t bit;
};
constexpr ModeName kModes[] = {
    {"library", OPT_LIBRARY},
    {"comment-cut", OPT_COMMENT_CUT},
    {"writer-dirs", OPT_WRITER_DIRS},
    {"utf8", OPT_UTF8},
    {"index", OPT_INDEX},
    {"reader", OPT_READER},
    {"debug", OPT_DEBUG},
};

constexpr std::string_view kOutputDir = "output-dir";

// The mode option `name` ("library", "no-library"), or an unknown option.
Argument mode_argument(const std::string& arg, std::string_view name) {
  bool on = !name.starts_with("no-");
  if (!on) name.remove_prefix(3);
  for (const ModeName& mode : kModes) {
    if (mode.name == name) return {ArgKind::kMode, arg, mode.bit, on};
  }
  return {ArgKind::kUnknownOption, arg};
}

void set_output_dir(CommandLine& line, std::string_view dir) {
  if (dir.empty()) {
    line.output_dir_missing = true;
  } else {
    line.output_dir = std::string(dir);
  }
}

// Reads the long option args[i]. Returns how many of the arguments after
// it it took: 1 for the directory of "--output-dir DIR", else 0.
size_t read_long_option(const std::vector<std::string>& args, size_t i, CommandLine& line) {
  std::string_view name = std::string_view(args[i]).substr(2);
  if (name == "help" || name == "version") {
    if (line.answer == Answer::kCut)
      line.answer = name == "help" ? Answer::kHelp : Answer::kVersion;
  } else if (name == "quiet") {
    line.quiet = true;
  } else if (name == kOutputDir) {
    // Its directory is the next argument, whatever that looks like.
    if (i + 1 == args.size()) {
      line.output_dir_missing = true;
      return 0;
    }
    set_output_dir(line, args[i + 1]);
    return 1;
  } else if (name.starts_with(kOutputDir) && name[kOutputDir.size()] == '=') {
    set_output_dir(line, name.substr(kOutputDir.size() + 1));
  } else {
    line.arguments.push_back(mode_argument(args[i], name));
  }
  return 0;
}

Argument file_argument(const std::string& arg) {
  return {arg == "-" ? ArgKind::kStdin : ArgKind::kFile, arg};
}

}  // namespace

CommandLine read_command_line(const Host& host, const std::vector<std::string>& args) {
  CommandLine line;
  bool files_only = false;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (files_only || arg == "-") {
      line.arguments.push_back(file_argument(arg));
    } else if (arg == "--") {
      files_only = true;
    } else if (arg.starts_with("--")) {
      i += read_long_option(args, i, line);
    } else if (!arg.empty() && host.is_switch_start(arg[0])) {
      line.arguments.push_back({ArgKind::kSwitches, arg});
    } else {
      line.arguments.push_back(file_argument(arg));
    }
  }
  return line;
}

}  // namespace vantelle
