// The in-process cut that the fuzzers and their regression tests run, and
// the rules every run must keep: the same input gives the same run, files go
// only where the tool names them, inputs stay as they were, pages are whole,
// and a fault is reported once, fails the run and leaves the other files as
// a clean run does (a read error: as a clean run of what was read).
#include "fuzz/cut_harness.h"

#include <algorithm>
#include <cstdlib>

#include "cutting/run_state.h"
#include "driver/command_line.h"
#include "support/scan_paths.h"
#include "text/cp932.h"
#include "writers/normalize.h"
#include "writers/writer_list.h"

namespace vantelle::fuzz {

namespace {

constexpr const char* kLogNames[] = {"a.log", "b.log"};
constexpr size_t kMaxFaultCall = 1000000;

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// Reads "!o3", "!m3" and the like into `input`; false when `word` is none
// of them.
bool read_run_word(std::string_view word, CutInput& input) {
  if (word.size() < 3 || word[0] != '!') return false;
  const std::string_view kinds = "orwcm";
  size_t kind = kinds.find(word[1]);
  if (kind == std::string_view::npos) return false;
  size_t nth = 0;
  for (char c : word.substr(2)) {
    if (!is_digit(c)) return false;
    nth = std::min(nth * 10 + static_cast<size_t>(c - '0'), kMaxFaultCall);
  }
  if (word[1] == 'm') {
    input.in_place_run = nth;
    return true;
  }
  input.fault_call = static_cast<HostCall>(kind);
  input.fault_nth = nth;
  return true;
}

void read_command_line(std::string_view line, CutInput& input) {
  size_t file_args = 0;
  while (!line.empty()) {
    size_t end = std::min(line.find(' '), line.size());
    std::string_view word = line.substr(0, end);
    line.remove_prefix(std::min(end + 1, line.size()));
    if (word.empty() || read_run_word(word, input)) continue;
    // The checks look at one directory: the run stays where it starts.
    if (word.starts_with("--output-dir")) continue;
    bool is_file = word[0] != '-';
    if (input.args.size() == kMaxArgs || (is_file && file_args == kMaxFileArgs)) continue;
    file_args += is_file;
    input.args.emplace_back(word);
  }
  if (file_args > 0) return;
  for (size_t i = 0; i < input.logs.size(); ++i) input.args.emplace_back(kLogNames[i]);
}

// The bytes shown in a message: printable ASCII as it is, others as \xHH.
std::string shown(std::string_view bytes) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  for (char c : bytes.substr(0, 80)) {
    auto b = static_cast<unsigned char>(c);
    if (b >= 0x20 && b < 0x7f && b != '\\') {
      out += c;
    } else {
      out += "\\x";
      out += kHex[b >> 4];
      out += kHex[b & 15];
    }
  }
  return bytes.size() > 80 ? out + "..." : out;
}

// How often `line` stands at the start of a console line.
size_t count_lines(const std::string& console, std::string_view line) {
  size_t count = 0;
  for (size_t at = console.find(line); at != std::string::npos; at = console.find(line, at + 1)) {
    count += at == 0 || console[at - 1] == '\n';
  }
  return count;
}

// The last component of a path.
std::string_view file_name(std::string_view path) {
  size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// A post file's name: a month code, one to seven digits, ".TXT" or ".HTM".
bool is_post_name(std::string_view name) {
  if (name.size() < 6 || name.size() > 12) return false;
  std::string_view ext = name.substr(name.size() - 4);
  if (ext != ".TXT" && ext != ".HTM") return false;
  if (name[0] == '\0' || name[0] == '/') return false;
  return std::all_of(name.begin() + 1, name.end() - 4, is_digit);
}

struct ListLoad {
  std::set<std::string> codes;
  size_t opens = 0, reads = 0;  // the host calls that loading the list makes
};

ListLoad load_list(const CutInput& input) {
  ListLoad load;
  if (!input.has_writer_list) return load;
  MemoryHost host;
  host.files["WRITER.LST"] = input.writer_list;
  // Read the list as the run reads it: its calls are counted the same way.
  host.in_place_run = input.in_place_run;
  for (const WriterEntry& row : load_writer_list(host)) load.codes.insert(row.writer_code);
  load.opens = host.calls(HostCall::kOpen);
  load.reads = host.calls(HostCall::kRead);
  return load;
}

// True when `path` is an index page (or a temporary file one is written
// to) in the current directory or in one directory below it that LST.TXT
// names, which need not be a writer code of this run.
bool is_index_path(const std::string& path) {
  size_t slash = path.find('/');
  std::string_view name =
      slash == std::string::npos ? path : std::string_view(path).substr(slash + 1);
  if (name != "INDEX.HTM" && name != "THREAD.HTM" && !name.starts_with("INDEX.TMP.") &&
      !name.starts_with("THREAD.TMP."))
    return false;
  if (slash == std::string::npos) return true;
  std::string_view dir = std::string_view(path).substr(0, slash);
  return !dir.empty() && dir != "." && dir != "..";
}

// The index pages (and their temporary files) of either run.
std::set<std::string> index_paths(const CutOutcome& a, const CutOutcome& b) {
  std::set<std::string> paths;
  for (const CutOutcome* o : {&a, &b}) {
    for (const auto& [path, data] : o->files) {
      if (is_index_path(path)) paths.insert(path);
    }
  }
  return paths;
}

// True when the tool may write `path`: LST.TXT, JUNK.TXT, an index page, or
// a post file in the current directory or a writer's one.
bool is_output_path(const std::string& path, const ListLoad& load) {
  if (path == "LST.TXT" || path == "JUNK.TXT" || is_index_path(path)) return true;
  size_t slash = path.rfind('/');
  if (slash != std::string::npos && !load.codes.count(path.substr(0, slash))) return false;
  return is_post_name(file_name(path));
}

// Every file and directory the run asked for has a name the tool forms, and
// the inputs are as they were.
std::string check_paths(const CutInput& input, const CutOutcome& out, const ListLoad& load) {
  for (const std::string& dir : out.mkdir_paths) {
    if (!load.codes.count(dir)) return "a directory no writer code names: " + shown(dir);
  }
  for (const std::string& path : out.write_paths) {
    if (!is_output_path(path, load)) return "a file the tool does not name: " + shown(path);
  }
  std::map<std::string, std::string> inputs;
  if (input.has_writer_list) inputs["WRITER.LST"] = input.writer_list;
  for (size_t i = 0; i < input.logs.size(); ++i) inputs[kLogNames[i]] = input.logs[i];
  for (const auto& [path, data] : inputs) {
    auto it = out.files.find(path);
    if (it == out.files.end() || it->second != data) return "input file " + path + " was changed";
  }
  return "";
}

// True when every file argument names one of the logs, so that no file the
// run writes is read back as an input.
bool plain_file_args(const CutInput& input) {
  return std::all_of(input.args.begin(), input.args.end(), [&](const std::string& arg) {
    if (arg[0] == '-') return true;
    for (size_t i = 0; i < input.logs.size(); ++i) {
      if (arg == kLogNames[i]) return true;
    }
    return false;
  });
}

// The console line that a fault of `out`'s kind and path must give.
std::string fault_message(HostCall call, const CutOutcome& out) {
  std::string stream = out.fault_path == "LST.TXT"    ? "lst_file"
                       : out.fault_path == "JUNK.TXT" ? "junk_file"
                                                      : "out_file";
  switch (call) {
    case HostCall::kOpen:
      return (out.fault_reading ? std::string("in_file") : stream) + " open error !!\n";
    case HostCall::kRead:
      return "in_file read error !!\n";
    case HostCall::kWrite:
    case HostCall::kClose:
      break;
  }
  return stream + " write error !!\n";
}

// Files of `faulty` that must be as in `clean`: all but those the fault
// touched, which may only have lost bytes.
std::string check_other_files(const CutOutcome& clean, const CutOutcome& faulty,
                              const std::set<std::string>& touched) {
  if (clean.dirs != faulty.dirs) return "the fault changed the directories made";
  std::set<std::string> paths;
  for (const auto& [path, data] : clean.files) paths.insert(path);
  for (const auto& [path, data] : faulty.files) paths.insert(path);
  for (const std::string& path : paths) {
    if (touched.count(path)) continue;
    auto a = clean.files.find(path);
    auto b = faulty.files.find(path);
    if (a == clean.files.end() || b == faulty.files.end() || a->second != b->second) {
      return "the fault changed " + shown(path) + ", which it did not touch";
    }
  }
  return "";
}

// A failed write or close: only that file lost bytes.
std::string check_write_fault(const CutOutcome& clean, const CutOutcome& faulty) {
  const std::string& path = faulty.fault_path;
  auto a = clean.files.find(path);
  auto b = faulty.files.find(path);
  if (b != faulty.files.end() && (a == clean.files.end() || b->second.size() > a->second.size()))
    return "the failed write left " + shown(path) + " longer than a clean run";
  return check_other_files(clean, faulty, {path});
}

// A failed read: what was read is cut as a file that ends there would be.
std::string check_read_fault(const CutInput& input, const CutOutcome& faulty) {
  const std::string& path = faulty.fault_path;
  size_t log = 0;
  while (log < input.logs.size() && path != kLogNames[log]) ++log;
  if (log == input.logs.size() || std::count(input.args.begin(), input.args.end(), path) != 1)
    return "";  // WRITER.LST read as a log, or a log cut more than once
  CutInput cut_short = input;
  cut_short.fault_nth = 0;
  cut_short.logs[log].resize(faulty.fault_offset);
  CutOutcome expected = run_cut(cut_short);
  expected.files[path] = input.logs[log];
  if (expected.files != faulty.files || expected.dirs != faulty.dirs)
    return "the failed read of " + path + " did not cut what was read as a file ending there";
  return "";
}

// The posts that standard error says were kept once, seen twice: the N of
// "vantelle: N posts seen twice were kept once".
size_t posts_kept_once(const std::string& errors) {
  size_t at = errors.find(" seen twice ");
  if (at == std::string::npos) return 0;
  size_t line = errors.rfind('\n', at);
  line = line == std::string::npos ? 0 : line + 1;
  constexpr std::string_view kStart = "vantelle: ";
  return std::strtoul(errors.c_str() + line + kStart.size(), nullptr, 10);
}

// A post file that could not be created: its post went to JUNK.TXT, and it
// has no listing line, unless the run cut its twin later on, which it
// would have passed over had the first been cut.
std::string check_post_open_fault(const CutOutcome& clean, const CutOutcome& faulty) {
  auto size_of = [](const CutOutcome& o, const char* p) {
    auto it = o.files.find(p);
    return it == o.files.end() ? 0 : it->second.size();
  };
  if (size_of(faulty, "JUNK.TXT") < size_of(clean, "JUNK.TXT"))
    return "a post file that failed to open lost text from JUNK.TXT";
  if (size_of(faulty, "LST.TXT") >= size_of(clean, "LST.TXT") &&
      posts_kept_once(faulty.errors) >= posts_kept_once(clean.errors))
    return "a post file that failed to open still has a listing line";
  return check_other_files(clean, faulty, {faulty.fault_path, "JUNK.TXT", "LST.TXT"});
}

// A fault that fired: it is reported once and fails the run; with plain
// file arguments the files it did not touch are as in the clean run.
std::string check_fault(const CutInput& input, const CutOutcome& clean, const CutOutcome& faulty,
                        const ListLoad& load) {
  HostCall call = input.fault_call;
  size_t nth = input.fault_nth;
  // A WRITER.LST that cannot be read is a shorter list, without a message.
  if ((call == HostCall::kOpen && nth <= load.opens) ||
      (call == HostCall::kRead && nth <= load.reads)) {
    return "";
  }
  std::string what = "the failed call on " + shown(faulty.fault_path);
  if (faulty.status != 1) return what + " left exit status " + std::to_string(faulty.status);
  std::string message = fault_message(call, faulty);
  size_t before = count_lines(clean.console, message);
  size_t after = count_lines(faulty.console, message);
  bool listing = faulty.fault_reading && faulty.fault_path == "LST.TXT";
  if (after != before + 1 && (listing || is_index_path(faulty.fault_path))) {
    // The index pages read the listing after the cut: a failure there or
    // on a page is named on standard error, no index page is written from
    // half a listing, and the cut is as it was.
    std::string named = "vantelle: " + faulty.fault_path + ": ";
    if (count_lines(faulty.errors, named) != count_lines(clean.errors, named) + 1) {
      return what + " while the index was made was not named on standard error once";
    }
    for (const auto& [path, data] : faulty.files) {
      if (listing && is_index_path(path)) return "an index page was made from half a listing";
    }
    return check_other_files(clean, faulty, index_paths(clean, faulty));
  }
  if (after != before + 1) {
    return what + " gave " + std::to_string(after - std::min(after, before)) + " more lines " +
           shown(message);
  }
  if (!plain_file_args(input)) return "";
  switch (call) {
    case HostCall::kWrite:
    case HostCall::kClose:
      return check_write_fault(clean, faulty);
    case HostCall::kRead:
      return check_read_fault(input, faulty);
    case HostCall::kOpen:
      break;
  }
  if (faulty.fault_reading || !is_post_name(file_name(faulty.fault_path))) return "";
  return check_post_open_fault(clean, faulty);
}

// True when standard error names a file argument that matched nothing (a
// second "-" among them), or a switch or option that is none of the tool's.
bool names_unmatched_argument(const std::string& errors) {
  for (const char* reason :
       {": No such file or directory\n", ": no file matches\n", ": Is a directory\n",
        ": File name too long\n", ": standard input is read only once\n", "' (try --help)\n"}) {
    if (errors.find(reason) != std::string::npos) return true;
  }
  return false;
}

// Without a fault the only failures are a post file that cannot be created
// and a file argument that matches nothing. Without comment cuts, every page
// is whole: its head first, its footer last, also when its input file ends
// inside it.
std::string check_clean(const CutInput& input, const CutOutcome& out) {
  if (out.status == 1 && count_lines(out.console, "out_file open error !!\n") == 0 &&
      !names_unmatched_argument(out.errors))
    return "exit status 1 without any failure";
  bool comment_cut = std::any_of(input.args.begin(), input.args.end(), [](const std::string& a) {
    return a[0] == '-' && a.find_first_of("cC") != std::string::npos;
  });
  if (comment_cut) return "";
  // A page written under -u says so in its head; a page for today's
  // readers (-r) has a head of its own.
  const std::string_view head = "<html><head><title>",
                         utf8_head = "<html><head><meta charset=\"UTF-8\"><title>",
                         reader_head = "<!DOCTYPE html>\r\n<html lang=\"ja\">\r\n<head>\r\n",
                         footer = "<hr>\r\n</body></html>\r\n\r\n";
  for (const auto& [path, data] : out.files) {
    if (!out.write_paths.count(path) || !path.ends_with(".HTM")) continue;
    std::string_view page = data;
    bool headed =
        page.starts_with(head) || page.starts_with(utf8_head) || page.starts_with(reader_head);
    if (!headed || !page.ends_with(footer)) return "page " + shown(path) + " is not whole";
  }
  return "";
}

// The scan units of a Shift-JIS text: a lead byte with the byte after it,
// or a single byte.
std::vector<std::string_view> units(std::string_view text) {
  std::vector<std::string_view> out;
  for (size_t i = 0; i < text.size();) {
    auto b = static_cast<unsigned char>(text[i]);
    size_t n = is_sjis_lead(b) && i + 1 < text.size() ? 2 : 1;
    out.push_back(text.substr(i, n));
    i += n;
  }
  return out;
}

// A single byte that a double-byte character may become: printable ASCII
// or half-width katakana and punctuation; never a lead byte or a control.
bool is_half_width_byte(unsigned char b) {
  return (b >= 0x20 && b <= 0x7e) || (b >= 0xa1 && b <= 0xdf);
}

std::string check_squeeze(const std::string& text) {
  std::string s = text;
  squeeze_blanks(s);
  if (s.size() > text.size()) return "squeeze_blanks made the text longer";
  if (s.find_first_of(" \t") != std::string::npos) return "squeeze_blanks left a blank";
  // It removes blanks and 0x81 0x40 pairs only; everything else stays, in order.
  auto others = [](const std::string& t) {
    std::string kept;
    for (char c : t) {
      if (c != ' ' && c != '\t' && c != '\x81' && c != '\x40') kept += c;
    }
    return kept;
  };
  if (others(s) != others(text)) return "squeeze_blanks removed or moved other bytes";
  auto count = [](const std::string& t, char c) { return std::count(t.begin(), t.end(), c); };
  if (count(text, '\x81') - count(s, '\x81') != count(text, '\x40') - count(s, '\x40'))
    return "squeeze_blanks removed a lone 0x81 or 0x40";
  return "";
}

std::string check_half_width(const std::string& text) {
  std::string h = text;
  to_half_width(h);
  std::vector<std::string_view> before = units(text), after = units(h);
  if (before.size() != after.size()) return "to_half_width changed the number of characters";
  for (size_t i = 0; i < before.size(); ++i) {
    if (before[i] == after[i]) continue;
    if (before[i].size() != 2 || after[i].size() != 1 ||
        !is_half_width_byte(static_cast<unsigned char>(after[i][0]))) {
      return "to_half_width turned " + shown(before[i]) + " into " + shown(after[i]);
    }
  }
  std::string again = h;
  to_half_width(again);
  if (again != h) return "to_half_width is not idempotent";
  return "";
}

}  // namespace

CutInput parse_cut_input(std::string_view bytes) {
  CutInput input;
  if (bytes.find(kPartSeparator) == std::string_view::npos) {
    input.logs.emplace_back(bytes);
    input.args.emplace_back(kLogNames[0]);
    return input;
  }
  std::vector<std::string_view> parts;
  while (parts.size() < 3) {
    size_t sep = bytes.find(kPartSeparator);
    if (sep == std::string_view::npos) break;
    parts.push_back(bytes.substr(0, sep));
    bytes.remove_prefix(sep + 1);
  }
  parts.push_back(bytes);  // the rest, separators and all
  input.has_writer_list = parts.size() > 1 && !parts[1].empty();
  if (input.has_writer_list) input.writer_list = parts[1];
  input.logs.emplace_back(parts.size() > 2 ? parts[2] : "");
  if (parts.size() > 3) input.logs.emplace_back(parts[3]);
  read_command_line(parts[0], input);
  return input;
}

CutOutcome run_cut(const CutInput& input) {
  MemoryHost host;
  if (input.has_writer_list) host.files["WRITER.LST"] = input.writer_list;
  for (size_t i = 0; i < input.logs.size(); ++i) host.files[kLogNames[i]] = input.logs[i];
  host.fail_call = input.fault_call;
  host.fail_nth = input.fault_nth;
  host.in_place_run = input.in_place_run;
  std::vector<std::string> argv = {"vantelle"};
  argv.insert(argv.end(), input.args.begin(), input.args.end());

  CutOutcome out;
  {
    test::ScanPathScope scope(input.scan_path);
    RunState st(host);
    st.options.block_bodies = input.block_bodies;
    out.status = run_vantelle(st, argv);
  }
  out.console = std::move(host.console);
  out.errors = std::move(host.errors);
  out.files = std::move(host.files);
  out.dirs = std::move(host.dirs);
  out.write_paths = std::move(host.write_paths);
  out.mkdir_paths = std::move(host.mkdir_paths);
  out.fault_fired = host.nth_failed;
  out.fault_path = host.nth_failed_path;
  out.fault_reading = host.nth_failed_reading;
  out.fault_offset = host.nth_failed_offset;
  return out;
}

std::string check_cut(std::string_view bytes) {
  CutInput input = parse_cut_input(bytes);
  CutOutcome out = run_cut(input);
  if (!(run_cut(input) == out)) return "a second run of the same input differs";
  if (out.status < 0 || out.status > 2) return "exit status " + std::to_string(out.status);
  if (out.status == 2 && out.files.count("LST.TXT")) return "exit status 2 after a cut";
  ListLoad load = load_list(input);
  std::string problem = check_paths(input, out, load);
  if (!problem.empty()) return problem;
  if (!out.fault_fired) {
    CutInput line_by_line = input;
    line_by_line.block_bodies = false;
    if (!(run_cut(line_by_line) == out)) return "body lines cut from the block differ from lines";
    // Files read in place (in short runs, so that lines cross them) cut as
    // files read with read do, and every scan path as the widest.
    CutInput other_reader = input;
    other_reader.in_place_run = input.in_place_run == 0 ? 3 : 0;
    // Another reader makes other calls: a fault that did not fire here
    // could fire there.
    other_reader.fault_nth = 0;
    other_reader.scan_path =
        static_cast<ScanPath>(bytes.size() % (static_cast<size_t>(kWidestScanPath) + 1));
    if (!(run_cut(other_reader) == out)) return "another reader or scan path cut otherwise";
    return check_clean(input, out);
  }
  CutInput clean_input = input;
  clean_input.fault_nth = 0;
  return check_fault(input, run_cut(clean_input), out, load);
}

std::string check_normalize(std::string_view bytes) {
  std::string text(bytes);
  std::string problem = check_squeeze(text);
  if (problem.empty()) problem = check_half_width(text);
  return problem;
}

}  // namespace vantelle::fuzz
