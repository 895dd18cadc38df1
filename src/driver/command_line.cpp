#include "driver/command_line.h"

#include <climits>

#include "cutting/cut_log.h"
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
    default:
      return 0;
  }
}

void apply_switches(RunState& st, const std::string& arg) {
  for (size_t pos = 1; pos < arg.size(); ++pos) {
    if (uint16_t bit = switch_bit(arg[pos])) {
      apply_switch(st, arg, &pos, bit);
      continue;
    }
    if (arg[pos] == '_') {
      st.opt_flags |= OPT_DEBUG;
    } else {
      st.host.print({kWarningOpen, host_name(std::string_view(&arg[pos], 1)), kWarningClose});
    }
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

// "--help" or "--version" anywhere on the command line: answered before
// anything is cut. Returns false when there is neither.
bool answer_help_or_version(RunState& st, const std::vector<std::string>& args) {
  for (size_t i = 1; i < args.size(); ++i) {
    if (args[i] != "--help" && args[i] != "--version") continue;
    st.host.print({kBanner});
    if (args[i] == "--help") print_usage(st, args);
    return true;
  }
  return false;
}

// Names a file argument that matched no file, with the reason.
void report_unmatched(RunState& st, const std::string& arg) {
  std::string reason = st.host.last_error();
  report(st.host, host_name(arg), reason.empty() ? Text(kNoFileMatches) : host_name(reason));
}

// The exit status of the run, the console's failure included.
int finish(RunState& st, bool any_processed, bool any_failed) {
  size_t replaced = st.post_files.replaced_files();
  if (replaced > 0) report(st.host, replaced_files(replaced));
  st.host.console_flush();
  int status = !any_processed ? 2 : any_failed ? 1 : 0;
  std::string console_error = st.host.console_error();
  if (!console_error.empty()) {
    report(st.host, kStandardOutput, host_name(console_error));
    if (status == 0) status = 1;
  }
  return status;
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
int interrupted(RunState& st, int sig, bool any_processed, bool any_failed) {
  finish(st, any_processed, any_failed);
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

int run_vantelle(RunState& st, const std::vector<std::string>& args) {
  if (answer_help_or_version(st, args)) return finish(st, true, false);
  st.host.print({kBanner});
  bool list_found = false;
  st.writer_list = load_writer_list(st.host, &list_found);

  bool any_processed = false, any_ok = false, any_failed = false, told_no_list = false;
  bool any_file_argument = false;
  for (size_t i = 1; i < args.size() && !st.host.interrupt_signal(); ++i) {
    const std::string& arg = args[i];
    if (!arg.empty() && st.host.is_switch_start(arg[0])) {
      apply_switches(st, arg);
      continue;
    }
    any_file_argument = true;
    std::vector<std::string> paths = st.host.find_files(arg);
    if (paths.empty()) {
      report_unmatched(st, arg);
      any_failed = true;
      continue;
    }
    for (const std::string& path : paths) {
      if (st.host.interrupt_signal()) break;
      if ((st.opt_flags & OPT_WRITER_DIRS) && st.writer_list.empty() && !told_no_list) {
        report(st.host, list_found ? kEmptyWriterList : kNoWriterList);
        told_no_list = true;
      }
      st.in.in_path = path;
      if (st.opt_flags & OPT_INDEX) st.totals.index_wanted = true;
      bool ok = cut_log_file(st) == 1;
      any_processed = true;
      any_ok |= ok;
      any_failed |= !ok;
    }
  }

  // The next run's index covers what an interrupted one listed.
  if (int sig = st.host.interrupt_signal()) return interrupted(st, sig, any_processed, any_failed);
  bool index_alone = !any_file_argument && (st.opt_flags & OPT_INDEX);
  if (index_alone && listing_to_index(st)) any_processed = any_ok = st.totals.index_wanted = true;
  if (st.totals.index_wanted && !write_index(st)) any_failed = true;
  if (int sig = st.host.interrupt_signal()) return interrupted(st, sig, any_processed, any_failed);
  if (st.opt_flags & OPT_DEBUG) dump_writer_list(st.writer_list, st.host);
  if (!any_ok && !index_alone) {
    print_usage(st, args);
    if (args.size() <= 2 && (st.opt_flags & OPT_DEBUG)) st.host.print({kNoHiddenOptions});
  }
  return finish(st, any_processed, any_failed);
}

}  // namespace vantelle
