#include "support/cut_case.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "cutting/run_state.h"
#include "driver/command_line.h"
#include "platform/memory_host.h"
#include "support/sjis.h"

namespace fs = std::filesystem;

namespace vantelle::test {

namespace {

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void write_file(const fs::path& path, const std::string& data) {
  std::ofstream out(path, std::ios::binary);
  out << data;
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

std::string with_work_dir(std::string arg, const fs::path& work) {
  if (arg.starts_with(kWorkDir)) arg.replace(0, kWorkDir.size(), work.string());
  return arg;
}

}  // namespace

RunResult run_in_memory(const std::vector<std::string>& args, const FileMap& inputs) {
  MemoryHost host;
  for (const auto& [path, data] : inputs) {
    if (!path.empty() && path.back() == '/') {
      host.dirs.insert(path.substr(0, path.size() - 1));
    } else {
      host.files[path] = data;
    }
  }
  RunState st(host);
  std::vector<std::string> argv = {"vantelle"};
  argv.insert(argv.end(), args.begin(), args.end());
  RunResult result;
  result.status = run_vantelle(st, argv);
  result.console = host.console;
  result.files = host.files;
  return result;
}

RunResult run_binary(const std::vector<std::string>& args, const FileMap& inputs,
                     const std::string& locale) {
  fs::path dir = fresh_dir();
  fs::path work = dir / "work";
  for (const auto& [path, data] : inputs) {
    if (!path.empty() && path.back() == '/') {
      fs::create_directories(work / path);
    } else {
      write_file(work / path, data);
    }
  }
  std::string command =
      "cd " + shell_quote(work.string()) + " && LC_ALL=" + shell_quote(locale) + " " VANTELLE_BIN;
  for (const std::string& arg : args) command += " " + shell_quote(with_work_dir(arg, work));
  command += " >" + shell_quote((dir / "stdout").string()) + "; echo $? >" +
             shell_quote((dir / "status").string());
  RunResult result;
  if (std::system(command.c_str()) != 0) return result;
  result.console = read_file(dir / "stdout");
  for (size_t at; (at = result.console.find(work.string())) != std::string::npos;) {
    result.console.replace(at, work.string().size(), kWorkDir);
  }
  result.status = std::atoi(read_file(dir / "status").c_str());
  for (const auto& entry : fs::recursive_directory_iterator(work)) {
    if (entry.is_regular_file()) {
      result.files[fs::relative(entry.path(), work).generic_string()] = read_file(entry.path());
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
      "           -d  作者別ディレクトリ出力にする(writer.lstファイルが必要)\n");
}

}  // namespace vantelle::test
