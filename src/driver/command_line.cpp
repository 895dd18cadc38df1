#include "driver/command_line.h"

#include <climits>

#include "cutting/cut_log.h"
#include "cutting/messages.h"

namespace vantelle {

namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

void apply_switches(RunState& st, const std::string& arg) {
  for (size_t pos = 1; pos < arg.size(); ++pos) {
    switch (arg[pos]) {
      case 'l':
      case 'L':
        apply_switch(st, arg, &pos, OPT_LIBRARY);
        break;
      case 'c':
      case 'C':
        apply_switch(st, arg, &pos, OPT_COMMENT_CUT);
        break;
      case 'd':
      case 'D':
        apply_switch(st, arg, &pos, OPT_WRITER_DIRS);
        break;
      case 'u':
      case 'U':
        apply_switch(st, arg, &pos, OPT_UTF8);
        break;
      case '_':
        st.opt_flags |= OPT_DEBUG;
        break;
      default:
        st.host.print({"warning : '", std::string_view(&arg[pos], 1), "' option not defined.\n"});
        break;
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
  st.host.print({"\n  usage  : ", program_name(st.host, args.empty() ? "" : args[0]),
                 " [option] file [option] file ...", kOptionHelp});
  if (args.size() <= 2 && (st.opt_flags & OPT_DEBUG)) st.host.print({kNoHiddenOptions});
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
  st.host.print({"Vantelle  ver 1.20\n"});
  st.writer_list = load_writer_list(st.host);

  bool any_processed = false, any_ok = false, any_failed = false;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (!arg.empty() && st.host.is_switch_start(arg[0])) {
      apply_switches(st, arg);
      continue;
    }
    for (const std::string& path : st.host.find_files(arg)) {
      st.in_path = path;
      bool ok = cut_log_file(st) == 1;
      any_processed = true;
      any_ok |= ok;
      any_failed |= !ok;
    }
  }

  if (st.opt_flags & OPT_DEBUG) dump_writer_list(st.writer_list, st.host);
  if (!any_ok) print_usage(st, args);
  st.host.console_flush();
  if (!any_processed) return 2;
  return any_failed ? 1 : 0;
}

}  // namespace vantelle
