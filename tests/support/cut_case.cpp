#include "support/cut_case.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "cutting/run_state.h"
#include "driver/command_line.h"
#include "support/memory_host.h"
#include "support/sjis.h"

namespace fs = std::filesystem;

namespace vantelle::test {

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::string join(const std::vector<std::string>& lines, const std::string& end) {
  std::string text;
  for (const std::string& line : lines) text += line + end;
  return text;
}

void expect_same_run(const RunResult& got, const RunResult& want) {
  EXPECT_EQ(got.console, want.console);
  if (windows_binary()) {
    EXPECT_EQ(without_reasons(got.errors), without_reasons(want.errors));
  } else {
    EXPECT_EQ(got.errors, want.errors);
  }
  EXPECT_EQ(got.status, want.status);
  EXPECT_EQ(got.files, want.files);
}

void expect_outcome(const CutCase& c, const RunResult& got) {
  expect_same_run(got, RunResult{c.console, c.status, expected_files(c), c.errors});
}

std::string shell_quote(const std::string& arg) {
  std::string quoted = "'";
  for (char c : arg) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

namespace {

void write_file(const fs::path& path, const std::string& data) {
  std::ofstream out(path, std::ios::binary);
  out << data;
}

fs::path fresh_dir() {
  std::random_device rd;
  fs::path dir =
      fs::temp_directory_path() / ("vantelle-test-" + std::to_string(rd()) + std::to_string(rd()));
  fs::create_directories(dir / "work");
  return dir;
}

std::string pad20(const std::string& text) {
  return text.size() >= 20 ? text : std::string(20 - text.size(), ' ') + text;
}

std::string with_work_dir(std::string arg, const std::string& work) {
  if (arg.starts_with(kWorkDir)) arg.replace(0, kWorkDir.size(), work);
  return arg;
}

// The Windows build, run under Wine, differs from the POSIX one in these
// ways, all of them dealt with here, so that the rows' expected bytes
// hold for both builds:
// - Switches: an argument that starts with '-' is passed with '/' in its
//   place, the Windows switch character ('-' works there too); long
//   options, "-" and every argument after "--" stay as they are.
// - Wildcards: arguments reach the program unexpanded on both, and the
//   program expands them. Windows yields the matches in the order of its
//   directory search, not in byte order, so a row that depends on that
//   order holds for POSIX only.
// - The separator between a writer directory and a post file is '\'. In the
//   path field of listing lines, on the console and in LST.TXT, it is
//   swapped with '/', so a '/' from the Windows build still shows.
// - kWorkDir is the run directory as Windows names it: Wine shows the
//   POSIX root as drive Z:.
// - Wine runs in the ja_JP.UTF-8 locale, whatever `locale` says, so that
//   the ANSI code page is 932, as on a Japanese Windows, and names reach
//   the POSIX side in UTF-8 (the locale must be there, or LOCPATH must lead
//   to it). The console is redirected, so it gets the bytes exactly as the
//   tool writes them, Shift-JIS, but with the host's CR LF line ends; they
//   are turned back into "\n" here.
const char* wine_run() {
  const char* run = std::getenv("VANTELLE_WINE_RUN");
  return run && *run ? run : nullptr;
}

std::string windows_switches(std::string arg) {
  if (arg.size() > 1 && arg[0] == '-' && !arg.starts_with("--")) arg[0] = '/';
  return arg;
}

// The shell words that give the binary its standard input: a redirection
// after it, or a pipe before it.
std::string stdin_redirect(const StdinInput& in, const fs::path& dir) {
  switch (in.from) {
    case StdinFrom::kFile:
      return " <" + shell_quote((dir / "stdin").string());
    case StdinFrom::kInputFile:
      return " <" + shell_quote(in.data);
    case StdinFrom::kPipe:
    case StdinFrom::kInherited:
      break;
  }
  return "";
}

std::string windows_path(const fs::path& path) {
  std::string name = "Z:" + path.string();
  std::replace(name.begin(), name.end(), '/', '\\');
  return name;
}

// Swaps '\' and '/' before the post file name ("C2415304.TXT") at the end of
// the path field that opens a listing line.
void swap_listing_separators(std::string& text) {
  constexpr size_t kBaseName = 12;
  for (size_t line = 0; line < text.size();) {
    size_t end = std::min(text.find('\n', line), text.size());
    size_t start = std::min(text.find_first_not_of(' ', line), end);
    size_t stop = std::min(text.find(' ', start), end);
    std::string_view path(text.data() + start, stop - start);
    if (path.size() > kBaseName && (path.ends_with(".TXT") || path.ends_with(".HTM"))) {
      char& sep = text[stop - kBaseName - 1];
      if (sep == '\\') {
        sep = '/';
      } else if (sep == '/') {
        sep = '\\';
      }
    }
    line = end + 1;
  }
}

}  // namespace

std::string without_reasons(const std::string& errors) {
  std::string out;
  for (size_t line = 0; line < errors.size();) {
    size_t end = std::min(errors.find('\n', line), errors.size());
    std::string_view text(errors.data() + line, end - line);
    size_t colon = text.rfind(": ");
    out.append(text.substr(0, colon == std::string_view::npos ? text.size() : colon));
    out += '\n';
    std::replace(out.begin(), out.end(), '\\', '/');
    line = end + 1;
  }
  return out;
}

bool windows_binary() {
  return wine_run() != nullptr;
}

RunResult run_in_memory(const std::vector<std::string>& args, const FileMap& inputs) {
  return run_in_memory(args, inputs, {});
}

RunResult run_in_memory(const std::vector<std::string>& args, const FileMap& inputs,
                        const StdinInput& in) {
  MemoryHost host;
  for (const auto& [path, data] : inputs) {
    if (!path.empty() && path.back() == '/') {
      host.dirs.insert(path.substr(0, path.size() - 1));
    } else {
      host.files[path] = data;
    }
  }
  if (in.from == StdinFrom::kInputFile) {
    host.stdin_data = host.files[in.data];
    host.stdin_identity = host.identity_of(in.data);
  } else {
    host.stdin_data = in.data;
  }
  RunState st(host);
  std::vector<std::string> argv = {"vantelle"};
  argv.insert(argv.end(), args.begin(), args.end());
  RunResult result;
  result.status = run_vantelle(st, argv);
  result.console = host.console;
  result.errors = host.errors;
  result.files = host.files;
  return result;
}

RunResult run_binary(const std::vector<std::string>& args, const FileMap& inputs,
                     const std::string& locale, const std::string& env, const StdinInput& in) {
  fs::path dir = fresh_dir();
  fs::path work = dir / "work";
  for (const auto& [path, data] : inputs) {
    if (!path.empty() && path.back() == '/') {
      fs::create_directories(work / path);
    } else {
      write_file(work / path, data);
    }
  }
  const char* wine = wine_run();
  std::string work_name = wine ? windows_path(work) : work.string();
  if (in.from == StdinFrom::kFile || in.from == StdinFrom::kPipe)
    write_file(dir / "stdin", in.data);
  std::string pipe =
      in.from == StdinFrom::kPipe ? "cat " + shell_quote((dir / "stdin").string()) + " | " : "";
  std::string command = "cd " + shell_quote(work.string()) + " && " + pipe +
                        "LC_ALL=" + shell_quote(wine ? "ja_JP.UTF-8" : locale) + " " + env + " " +
                        (wine ? wine : VANTELLE_BIN);
  bool files_only = false;  // after "--" an argument is a file on both
  for (std::string arg : args) {
    if (wine && !files_only) arg = windows_switches(arg);
    files_only |= arg == "--";
    command += " " + shell_quote(with_work_dir(arg, work_name));
  }
  command += stdin_redirect(in, dir);
  command += " >" + shell_quote((dir / "stdout").string()) + " 2>" +
             shell_quote((dir / "stderr").string()) + "; echo $? >" +
             shell_quote((dir / "status").string());
  RunResult result;
  if (std::system(command.c_str()) != 0) return result;
  result.console = read_file(dir / "stdout");
  result.errors = read_file(dir / "stderr");
  for (std::string* text : {&result.console, &result.errors}) {
    for (size_t at; (at = text->find(work_name)) != std::string::npos;) {
      text->replace(at, work_name.size(), kWorkDir);
    }
  }
  result.status = std::atoi(read_file(dir / "status").c_str());
  for (const auto& entry : fs::recursive_directory_iterator(work)) {
    if (entry.is_regular_file()) {
      result.files[fs::relative(entry.path(), work).generic_string()] = read_file(entry.path());
    }
  }
  if (wine) {
    for (std::string* text : {&result.console, &result.errors}) {
      for (size_t at; (at = text->find("\r\n")) != std::string::npos;) text->erase(at, 1);
    }
    swap_listing_separators(result.console);
    for (auto& [path, data] : result.files) {
      if (path == "LST.TXT" || path.ends_with("/LST.TXT")) swap_listing_separators(data);
    }
  }
  fs::remove_all(dir);
  return result;
}

FileMap expected_files(const CutCase& c) {
  FileMap files;
  for (const auto& [path, data] : c.inputs) {
    if (path.empty() || path.back() != '/') files[path] = data;
  }
  for (const auto& [path, data] : c.outputs) files[path] = data;
  return files;
}

std::string banner() {
  return "Vantelle  ver 1.20\n";
}

std::string file_header(const std::string& in_path) {
  return sjis("\n  入力ファイル   : ") + in_path + sjis("\n  出力ファイル   : \n");
}

std::string listing(const std::string& out_path, const std::string& name,
                    const std::string& title) {
  return "    " + pad20(out_path) + "  " + name + "  " + title + "\n";
}

std::string lst_line(const std::string& out_path, const std::string& name,
                     const std::string& title) {
  return pad20(out_path) + " : " + name + sjis(" さん [ ") + title + " ]\r\n";
}

std::string usage() {
  return sjis(
      "\n  usage  : vantelle [option] file [option] file ...\n"
      "  option : -l  図書館用 HTML 切り出しモードにする\n"
      "           -c  図書館用感想カット機能をオンにする\n"
      "           -d  作者別ディレクトリ出力にする(writer.lstファイルが必要)\n"
      "           -u  出力ファイルを UTF-8 にする\n"
      "           -i  目次ページ INDEX.HTM を作る\n"
      "           -r  今のブラウザで読みやすいページにする\n");
}

std::string help() {
  return usage() +
         sjis(
             "           -_  デバッグ情報を表示する\n"
             "  long   : --library        -l と同じ\n"
             "           --comment-cut    -c と同じ\n"
             "           --writer-dirs    -d と同じ\n"
             "           --utf8           -u と同じ\n"
             "           --index          -i と同じ\n"
             "           --reader         -r と同じ\n"
             "           --debug          -_ と同じ\n"
             "           --no-NAME        NAME をオフにする (--no-library など)\n"
             "           --output-dir=DIR DIR に出力する (なければ作る)\n"
             "           --quiet          出力ファイルごとの行を表示しない\n"
             "           --help           この説明を表示する\n"
             "           --version        バージョンを表示する\n"
             "           --               これより後の引数はすべてファイル\n"
             "           -                標準入力を読む\n"
             "  status : 0    すべてのファイルを切り出した\n"
             "           1    失敗したファイルか、見つからないファイルか、未定義のオプションがあった\n"
             "           2    ファイルを一つも処理しなかった\n"
             "           130  中断された (Ctrl-C など)\n"
             "\n"
             "  See vantelle(1).\n");
}

std::string page_top(const std::string& title) {
  return "<html><head><title>" + title +
         "</title></head>\r\n<body BACKGROUND=\"../quarn_bg1.gif\" bgcolor=\"#ffffff\" "
         "text=\"#008000\"  LINK=\"#ff0000\" VLINK=\"#ff0000\">\r\n<p>\r\n\r\n\r\n";
}

void PrintTo(const CutCase& c, std::ostream* os) {
  *os << c.name;
}

}  // namespace vantelle::test
