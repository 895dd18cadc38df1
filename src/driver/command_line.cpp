#include "driver/command_line.h"

#include <algorithm>

#include <climits>

#include "cutting/cut_log.h"
#include "driver/arguments.h"
#include "index/index_pages.h"
#include "index/listing_line.h"
#include "messages/messages.h"
#include "text/ascii.h"

namespace vantelle {

namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// The option bit that a switch letter stands for, in either case; 0 for a
// letter that is no switch (and for '_', which takes no suffix).
uint16_t switch_bit(char letter) {
  switch (ascii_fold(letter)) {
    case 'L':
      return OPT_LIBRARY;
    case 'C':
      return OPT_COMMENT_CUT;
    case 'D':
      return OPT_WRITER_DIRS;
    case 'U':
      return OPT_UTF8;
    case 'I':
      return OPT_INDEX;
    case 'R':
      return OPT_READER;
    default:
      return 0;
  }
}

// A byte for a message on standard error: printable ASCII as it is, any
// other byte (half of a double-byte character) as \xHH.
std::string shown_byte(char c) {
  auto byte = static_cast<unsigned char>(c);
  if (byte >= 0x20 && byte < 0x7F) return std::string(1, c);
  static const char kHex[] = "0123456789abcdef";
  return std::string("\\x") + kHex[byte >> 4] + kHex[byte & 0xF];
}

// Applies the switch letters of `arg`. False when some letter is none.
bool apply_switches(RunState& st, const std::string& arg) {
  bool all_known = true;
  for (size_t pos = 1; pos < arg.size(); ++pos) {
    if (uint16_t bit = switch_bit(arg[pos])) {
      apply_switch(st, arg, &pos, bit);
      continue;
    }
    if (arg[pos] == '_') {
      st.opt_flags |= OPT_DEBUG;
    } else {
      st.host.print({kWarningOpen, host_name(std::string_view(&arg[pos], 1)), kWarningClose});
      st.host.error_write(
          {kProgramName, ": ", kUnknownSwitchOpen, host_name(shown_byte(arg[pos])), kTryHelpClose});
      all_known = false;
    }
  }
  return all_known;
}

// A long option's mode: set or cleared, whatever it was.
void set_mode(RunState& st, const Argument& arg) {
  if (arg.on) {
    st.opt_flags |= arg.bit;
  } else {
    st.opt_flags &= static_cast<uint16_t>(~arg.bit);
  }
}

// The name part of the program's path: no directory, no extension.
std::string program_name(const Host& host, const std::string& path) {
  size_t start = 0;
  for (size_t i = 0; i < path.size(); ++i) {
    if (host.is_separator(path[i])) start = i + 1;
  }
  std::string name = path.substr(start);
  size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.resize(dot);
  return name;
}

void print_usage(RunState& st, const std::vector<std::string>& args) {
  st.host.print({kUsageOpen, host_name(program_name(st.host, args.empty() ? "" : args[0])),
                 kUsageClose, kOptionHelp});
}

// "--help" or "--version": answered before anything is cut.
void answer(RunState& st, Answer answer, const std::vector<std::string>& args) {
  st.host.print({kBanner});
  if (answer == Answer::kHelp) {
    print_usage(st, args);
    st.host.print({kMoreHelp});
  }
}

// What the run has done, for its exit status and its usage text.
struct Tally {
  bool any_processed = false;   // some file was cut, with or without a failure
  bool any_ok = false;          // some file was cut without one
  bool any_failed = false;      // some file failed, or some file argument found none
  bool unknown_option = false;  // some switch letter or long option is none of the tool's
  bool list_found = false;      // there is a WRITER.LST
  bool told_no_list = false;    // standard error said that there is none
  bool stdin_taken = false;     // "-" was cut
  size_t posts_with_dirs = 0;   // posts named while -d was on

  int status() const { return !any_processed ? 2 : any_failed || unknown_option ? 1 : 0; }
};

// The files of a file argument.
struct Matches {
  std::vector<std::string> paths;  // as the search spells them: their names on the console
  std::vector<std::string> open;   // the paths they are opened by, once the run moved
  std::string reason;              // why there is none; empty for a pattern
};

// The files `arg` names now; `anywhere`, with the paths that name them
// after the run moves to its output directory.
Matches find_matches(Host& host, const std::string& arg, bool anywhere) {
  Matches found;
  found.paths = host.find_files(arg);
  if (found.paths.empty()) found.reason = host.last_error();
  for (size_t i = 0; anywhere && i < found.paths.size(); ++i) {
    found.open.push_back(host.absolute_path(found.paths[i]));
    if (found.open.back().empty()) return {{}, {}, host.last_error()};
  }
  return found;
}

// Finds the files of every file argument from the directory the run
// started in, then makes the output directory and moves there. False, with
// the reason on standard error, when it cannot be made or entered.
bool enter_output_dir(RunState& st, const CommandLine& line, std::vector<Matches>& found) {
  found.resize(line.arguments.size());
  for (size_t i = 0; i < line.arguments.size(); ++i) {
    const Argument& arg = line.arguments[i];
    if (arg.kind == ArgKind::kFile) found[i] = find_matches(st.host, arg.text, true);
  }
  const std::string& dir = *line.output_dir;
  std::string failed = dir;
  if (st.host.make_directories(dir, &failed) && st.host.change_directory(dir)) return true;
  report(st.host, host_name(failed), st.host.last_error());
  return false;
}

// Cuts the input that st.in names.
void cut_input(RunState& st, Tally& tally) {
  if ((st.opt_flags & OPT_WRITER_DIRS) && st.writer_list.empty() && !tally.told_no_list) {
    report(st.host, tally.list_found ? kEmptyWriterList : kNoWriterList);
    tally.told_no_list = true;
  }
  if (st.opt_flags & OPT_INDEX) st.totals.index_wanted = true;
  bool ok = cut_log_file(st) == 1;
  if (st.opt_flags & OPT_WRITER_DIRS) tally.posts_with_dirs += st.in.posts_named;
  tally.any_processed = true;
  tally.any_ok |= ok;
  tally.any_failed |= !ok;
}

void cut_file_argument(RunState& st, const Argument& arg, const Matches& found, Tally& tally) {
  if (found.paths.empty()) {
    // Named with the reason.
    report(st.host, host_name(arg.text),
           found.reason.empty() ? Text(kNoFileMatches) : host_name(found.reason));
    tally.any_failed = true;
    return;
  }
  for (size_t i = 0; i < found.paths.size() && !run_stops(st); ++i) {
    st.in.in_path = found.paths[i];
    st.in.open_path = found.open.empty() ? std::string() : found.open[i];
    cut_input(st, tally);
  }
}

// Standard input is one stream: a second "-" would find it read.
void cut_stdin(RunState& st, const Argument& arg, Tally& tally) {
  if (tally.stdin_taken) {
    report(st.host, host_name(arg.text), kStdinTaken);
    tally.any_failed = true;
    return;
  }
  tally.stdin_taken = true;
  st.in.in_path = arg.text;
  st.in.open_path.clear();
  st.in.from_stdin = true;
  cut_input(st, tally);
  st.in.from_stdin = false;
}

// Acts on one argument of the command line, where it stands.
void take_argument(RunState& st, const Argument& arg, const Matches* found, Tally& tally) {
  switch (arg.kind) {
    case ArgKind::kSwitches:
      if (!apply_switches(st, arg.text)) tally.unknown_option = true;
      break;
    case ArgKind::kMode:
      set_mode(st, arg);
      break;
    case ArgKind::kUnknownOption:
      st.host.error_write(
          {kProgramName, ": ", kUnknownOptionOpen, host_name(arg.text), kTryHelpClose});
      tally.unknown_option = true;
      break;
    case ArgKind::kStdin:
      cut_stdin(st, arg, tally);
      break;
    case ArgKind::kFile:
      cut_file_argument(st, arg, found ? *found : find_matches(st.host, arg.text, false), tally);
      break;
  }
}

// The exit status of the run, the console's failure included.
int finish(RunState& st, int status) {
  size_t replaced = st.post_files.replaced_files();
  if (replaced > 0) report(st.host, replaced_files(replaced));
  size_t kept_once = st.totals.posts_kept_once;
  if (kept_once > 0) report(st.host, posts_kept_once(kept_once));
  st.host.console_flush();
  std::string console_error = st.host.console_error();
  if (!console_error.empty()) {
    report(st.host, kStandardOutput, host_name(console_error));
    if (status == 0) status = 1;
  }
  return status;
}

// With -d, a list read as Shift-JIS that no post found a row of, and that
// is valid EUC-JP, was most likely saved in EUC-JP: says so.
void hint_euc_jp_writer_list(RunState& st, size_t posts_with_dirs) {
  const WriterList& list = st.writer_list;
  if (posts_with_dirs == 0 || list.matched() || !list.may_be_euc_jp()) return;
  report(st.host, host_name(list.file_name()), kWriterListMayBeEucJp);
}

// Writes the index pages from LST.TXT as the run leaves it.
bool write_index(RunState& st) {
  std::vector<IndexFailure> failures;
  auto made = [&st](std::string_view path) { return st.post_files.made(path); };
  if (write_index_pages(st.host, failures, made) == 1) return true;
  for (const IndexFailure& failure : failures) {
    report(st.host, host_name(failure.path), host_name(failure.reason));
  }
  return false;
}

// -i without a file argument writes the index of LST.TXT as it stands,
// which must be there.
bool listing_to_index(RunState& st) {
  if (listing_exists(st.host)) return true;
  report(st.host, kListingName, kNoSuchFile);
  return false;
}

// An interrupted run says so last, after all it has to show.
int interrupted(RunState& st, int sig, const Tally& tally) {
  finish(st, tally.status());
  report(st.host, kInterrupted);
  return 128 + sig;
}

}  // namespace

int switch_suffix(const std::string& arg, size_t* pos) {
  size_t next = *pos + 1;
  if (next >= arg.size()) return -1;
  char c = arg[next];
  if (c == '+' || c == '-') {
    *pos = next;
    return c == '+' ? 1 : 0;
  }
  if (!is_digit(c)) return -1;
  int value = 0;
  for (; next < arg.size() && is_digit(arg[next]); ++next) {
    int digit = arg[next] - '0';
    value = value > (INT_MAX - digit) / 10 ? INT_MAX : value * 10 + digit;
  }
  *pos = next - 1;
  return value;
}

void apply_switch(RunState& st, const std::string& arg, size_t* pos, uint16_t bit) {
  int r = switch_suffix(arg, pos);
  if (r == -1) {
    st.opt_flags ^= bit;
  } else if (r == 0) {
    st.opt_flags &= static_cast<uint16_t>(~bit);
  } else {
    st.opt_flags |= bit;
  }
}

namespace {

// Takes the arguments in order, up to an interrupt or a full file system,
// which stops the run.
void cut_arguments(RunState& st, const CommandLine& line, std::vector<Matches>& found,
                   Tally& tally) {
  for (size_t i = 0; i < line.arguments.size() && !run_stops(st); ++i) {
    take_argument(st, line.arguments[i], found.empty() ? nullptr : &found[i], tally);
  }
}

// Writes the index where the run asks for it: after the cut, or from the
// LST.TXT already here when -i comes with no file to cut. True in that
// last case.
bool index_step(RunState& st, const CommandLine& line, Tally& tally) {
  bool any_file_argument =
      std::any_of(line.arguments.begin(), line.arguments.end(), [](const Argument& arg) {
        return arg.kind == ArgKind::kFile || arg.kind == ArgKind::kStdin;
      });
  bool index_alone = !any_file_argument && (st.opt_flags & OPT_INDEX);
  if (index_alone && listing_to_index(st)) {
    tally.any_processed = tally.any_ok = st.totals.index_wanted = true;
  }
  if (st.totals.file_system_full) {
    tally.any_failed = true;
  } else if (st.totals.index_wanted && !write_index(st)) {
    tally.any_failed = true;
  }
  return index_alone;
}

}  // namespace

int run_vantelle(RunState& st, const std::vector<std::string>& args) {
  CommandLine line = read_command_line(st.host, args);
  if (line.answer != Answer::kCut) {
    answer(st, line.answer, args);
    return finish(st, 0);
  }
  st.host.print({kBanner});
  if (line.output_dir_missing) {
    report(st.host, kOutputDirNeedsValue);
    return finish(st, 2);
  }
  // With an output directory the files are found before the run moves.
  std::vector<Matches> found;
  if (line.output_dir && !enter_output_dir(st, line, found)) return finish(st, 2);
  st.quiet = line.quiet;
  Tally tally;
  st.writer_list = load_writer_list(st.host, &tally.list_found);

  cut_arguments(st, line, found, tally);
  // The next run's index covers what an interrupted one listed.
  if (int sig = st.host.interrupt_signal()) return interrupted(st, sig, tally);
  hint_euc_jp_writer_list(st, tally.posts_with_dirs);
  bool index_alone = index_step(st, line, tally);
  if (int sig = st.host.interrupt_signal()) return interrupted(st, sig, tally);
  if (st.opt_flags & OPT_DEBUG) dump_writer_list(st.writer_list, st.host);
  if (!tally.any_ok && !index_alone) {
    print_usage(st, args);
    if (args.size() <= 2 && (st.opt_flags & OPT_DEBUG)) st.host.print({kNoHiddenOptions});
  }
  return finish(st, tally.status());
}

}  // namespace vantelle
