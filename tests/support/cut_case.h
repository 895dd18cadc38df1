// A whole run of the tool as a table row: the files before it, the command
// line, and the exact console text, standard error, exit status and files
// after it. The
// same rows run in-process on the in-memory host and as the built binary.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace vantelle::test {

using FileMap = std::map<std::string, std::string>;

struct RunResult {
  std::string console;
  int status = -1;
  FileMap files;       // every file left behind, by path relative to the run's directory
  std::string errors;  // standard error
};

struct CutCase {
  std::string name;
  std::vector<std::string> args;  // the arguments after the program's path
  FileMap inputs;                 // files (and, ending in '/', directories) before the run
  FileMap outputs;                // files the run creates or changes
  std::string console;            // the whole console text, Shift-JIS
  int status = 0;
  std::string errors = {};  // the whole of standard error: none for a clean run
};

// Where a run's standard input comes from: left as the test's own, bytes
// given through a file or a pipe, or a file among the run's inputs (whose
// path `data` is then).
enum class StdinFrom { kInherited, kFile, kPipe, kInputFile };
struct StdinInput {
  std::string data;
  StdinFrom from = StdinFrom::kInherited;
};

// Runs `args` on an in-memory host holding `inputs`, and `in` on its
// standard input.
RunResult run_in_memory(const std::vector<std::string>& args, const FileMap& inputs);
RunResult run_in_memory(const std::vector<std::string>& args, const FileMap& inputs,
                        const StdinInput& in);

// Stands for the absolute path of the binary's run directory, in arguments
// and in the console text.
inline const std::string kWorkDir = "@WORK@";

// Runs the built binary with LC_ALL=`locale` in a fresh temporary directory
// holding `inputs`; the arguments are passed as they are, without shell
// expansion. With VANTELLE_WINE_RUN set it runs the Windows build instead,
// see windows_binary().
// `env` goes before the binary on its command line, as NAME=value words.
RunResult run_binary(const std::vector<std::string>& args, const FileMap& inputs,
                     const std::string& locale = "C", const std::string& env = "",
                     const StdinInput& in = {});

// Standard error with each reason dropped (what follows the last ": " of a
// line: the Windows build's system texts differ there) and '\' as '/'.
std::string without_reasons(const std::string& errors);

// True when run_binary runs the Windows build under Wine: the environment
// variable VANTELLE_WINE_RUN holds the command that starts it, such as
// "wine build-win/vantelle.exe".
bool windows_binary();

// The files a case expects after its run: the inputs with the outputs on top.
FileMap expected_files(const CutCase& c);

// Expects `got` to match `want`: console, standard error (its reasons
// left out for the Windows build), status and every file.
void expect_same_run(const RunResult& got, const RunResult& want);
// Expects `got` to be the outcome the case describes.
void expect_outcome(const CutCase& c, const RunResult& got);

// The bytes of the file at `path` (empty when it cannot be read).
std::string read_file(const std::filesystem::path& path);
// The lines, each followed by `end`.
std::string join(const std::vector<std::string>& lines, const std::string& end = "\r\n");
// `arg` quoted for a POSIX shell.
std::string shell_quote(const std::string& arg);

// The banner line.
std::string banner();
// The console lines that open the cut of one input file.
std::string file_header(const std::string& in_path);
// The console listing line of one post file.
std::string listing(const std::string& out_path, const std::string& name, const std::string& title);
// The LST.TXT line of one post file.
std::string lst_line(const std::string& out_path, const std::string& name,
                     const std::string& title);
// The usage text printed when no file was cut.
std::string usage();
// What --help prints after the banner: the usage text, then the long
// options, the exit statuses and the manual page.
std::string help();
// The head of a library page titled `title`, up to where the header starts.
std::string page_top(const std::string& title);
// The footer of a library page.
inline const std::string kPageFooter = "<hr>\r\n</body></html>\r\n\r\n";

// Names a row in test output instead of dumping its bytes.
void PrintTo(const CutCase& c, std::ostream* os);

}  // namespace vantelle::test
