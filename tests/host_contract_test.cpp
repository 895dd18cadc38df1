// What every host must do alike: one table of host operations and their
// results, run against the in-memory host and against the system's host
// (POSIX, or Windows under Wine) in a fresh directory. The in-memory host
// stands in for the real ones in every whole-run test, so where it differs
// from them those tests prove nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/system_host.h"
#include "support/memory_host.h"

namespace fs = std::filesystem;

namespace vantelle {
namespace {

// Writes `data` to `path` through the host; false when it could not.
bool put(Host& host, const std::string& path, const std::string& data,
         OpenMode mode = OpenMode::kTruncate) {
  std::unique_ptr<WriteFile> file = host.open_write(path, mode);
  if (!file) return false;
  bool ok = file->write(data.data(), data.size());
  return file->close() && ok;
}

// The rest of `file`, read `chunk` bytes at a time, with "<error>" after
// it on a read error.
std::string read_rest(ReadFile& file, size_t chunk = 4096) {
  std::string text;
  std::vector<char> buf(chunk);
  size_t got = 0;
  for (;;) {
    ReadStatus status = file.read(buf.data(), buf.size(), &got);
    if (status == ReadStatus::kEnd) return text;
    if (status == ReadStatus::kError) return text + "<error>";
    text.append(buf.data(), got);
  }
}

std::string yes_no(bool b) {
  return b ? "yes" : "no";
}

// The whole file at `path`, or "<none>" when it cannot be opened.
std::string get(Host& host, const std::string& path) {
  std::unique_ptr<ReadFile> file = host.open_read(path);
  return file ? read_rest(*file) : "<none>";
}

// Writes `data` to `path`, then reads `read_path`: whether the write
// succeeded, and what the read found.
std::string written(Host& host, const std::string& read_path, const std::string& path,
                    const std::string& data, OpenMode mode = OpenMode::kTruncate) {
  std::string out = yes_no(put(host, path, data, mode));
  return out + "[" + get(host, read_path) + "]";
}

std::string joined(std::vector<std::string> names) {
  // The order of a directory search is the host's own.
  std::sort(names.begin(), names.end());
  std::string text;
  for (const std::string& name : names) text += name + ";";
  return text;
}

// A few files and directories that most rows look at.
void lay_out(Host& host) {
  put(host, "a.log", "alpha");
  put(host, "b.log", "beta");
  put(host, "c.txt", "gamma");
  host.make_directory("sub");
  host.make_directory("dir.log");
  put(host, "sub/x.log", "inner");
}

struct Row {
  const char* name;
  std::function<std::string(Host&)> run;
  std::string want;
};

const std::string kLong = [] {
  std::string text;
  for (int i = 0; text.size() < 300000; ++i) text += std::to_string(i) + (i % 7 ? " " : "\r\n");
  return text;
}();

const Row kRows[] = {
    // Opening, writing and reading.
    {"write then read", [](Host& h) { return written(h, "f", "f", "text"); }, "yes[text]"},
    {"truncate replaces",
     [](Host& h) {
       put(h, "f", "a long first text");
       put(h, "f", "new");
       return get(h, "f");
     },
     "new"},
    {"append adds at the end",
     [](Host& h) {
       put(h, "f", "ab");
       put(h, "f", "cd", OpenMode::kAppend);
       return get(h, "f");
     },
     "abcd"},
    {"append creates a missing file",
     [](Host& h) { return written(h, "f", "f", "cd", OpenMode::kAppend); }, "yes[cd]"},
    {"an empty file", [](Host& h) { return written(h, "f", "f", ""); }, "yes[]"},
    {"a missing file does not open", [](Host& h) { return get(h, "none"); }, "<none>"},
    {"a file of 300000 bytes read in pieces of 1000",
     [](Host& h) {
       put(h, "f", kLong);
       std::unique_ptr<ReadFile> file = h.open_read("f");
       return yes_no(file && read_rest(*file, 1000) == kLong);
     },
     "yes"},
    {"after the end, the end again",
     [](Host& h) {
       put(h, "f", "x");
       std::unique_ptr<ReadFile> file = h.open_read("f");
       read_rest(*file);
       char c;
       size_t got = 7;
       ReadStatus status = file->read(&c, 1, &got);
       return yes_no(status == ReadStatus::kEnd && got == 0);
     },
     "yes"},
    {"nothing written to a file after its open is read",
     [](Host& h) {
       put(h, "f", "first");
       std::unique_ptr<ReadFile> file = h.open_read("f");
       put(h, "f", " more", OpenMode::kAppend);
       return read_rest(*file);
     },
     "first"},
    // Another program cut the file short: what was read stands, and the
    // read fails where the file now ends.
    {"a file cut short while read fails at its new end",
     [](Host& h) {
       put(h, "f", kLong);
       std::unique_ptr<ReadFile> file = h.open_read("f");
       std::vector<char> buf(100);
       size_t got = 0;
       file->read(buf.data(), buf.size(), &got);
       put(h, "f", "0123456789");
       return std::to_string(got) + "[" + read_rest(*file) + "]";
     },
     "100[<error>]"},
    {"a file emptied and rewritten before the first read",
     [](Host& h) {
       put(h, "f", kLong);
       std::unique_ptr<ReadFile> file = h.open_read("f");
       put(h, "f", "short");
       return read_rest(*file);
     },
     "short<error>"},
    // A file made new: never one that is there (an index page's temporary
    // file), which the caller is told.
    {"create new makes a missing file",
     [](Host& h) { return written(h, "f", "f", "new", OpenMode::kCreateNew); }, "yes[new]"},
    {"create new leaves a file that is there",
     [](Host& h) {
       bool exists = false;
       bool opened = h.open_write("a.log", OpenMode::kCreateNew, &exists) != nullptr;
       return yes_no(opened) + yes_no(exists) + get(h, "a.log");
     },
     "noyesalpha"},
    {"one process id for the process",
     [](Host& h) { return yes_no(h.process_id() != 0 && h.process_id() == h.process_id()); },
     "yes"},
    {"a file in a directory", [](Host& h) { return get(h, "sub/x.log"); }, "inner"},
    {"a file in a missing directory cannot be written",
     [](Host& h) { return written(h, "none/f", "none/f", "x"); }, "no[<none>]"},
    {"a directory cannot be written", [](Host& h) { return yes_no(put(h, "sub", "x")); }, "no"},

    // Paths that reach one file.
    {"./a.log", [](Host& h) { return get(h, "./a.log"); }, "alpha"},
    {"sub//x.log", [](Host& h) { return get(h, "sub//x.log"); }, "inner"},
    {"./sub/./x.log written",
     [](Host& h) { return written(h, "sub/x.log", "./sub/./x.log", "new"); }, "yes[new]"},

    // The directory search.
    {"find a plain name", [](Host& h) { return joined(h.find_files("a.log")); }, "a.log;"},
    {"find ./a.log", [](Host& h) { return joined(h.find_files("./a.log")); }, "./a.log;"},
    {"find sub//x.log", [](Host& h) { return joined(h.find_files("sub//x.log")); }, "sub//x.log;"},
    {"find a pattern: files only", [](Host& h) { return joined(h.find_files("*.log")); },
     "a.log;b.log;"},
    {"find a pattern with ?", [](Host& h) { return joined(h.find_files("?.txt")); }, "c.txt;"},
    {"find a pattern in a directory", [](Host& h) { return joined(h.find_files("sub/*.log")); },
     "sub/x.log;"},
    {"find a pattern after ./", [](Host& h) { return joined(h.find_files("./*.log")); },
     "./a.log;./b.log;"},
    {"find a directory", [](Host& h) { return joined(h.find_files("sub")); }, ""},
    {"find a missing name", [](Host& h) { return joined(h.find_files("none.log")); }, ""},
    {"find a pattern that matches nothing", [](Host& h) { return joined(h.find_files("*.none")); },
     ""},
    {"find nothing", [](Host& h) { return joined(h.find_files("")); }, ""},

    // Directories.
    {"directory_exists",
     [](Host& h) {
       std::string out;
       for (const char* path : {"sub", "sub/", "./sub", ".", "a.log", "none", ""}) {
         out += std::string(path) + "=" + yes_no(h.directory_exists(path)) + ";";
       }
       return out;
     },
     "sub=yes;sub/=yes;./sub=yes;.=yes;a.log=no;none=no;=no;"},
    {"make_directory",
     [](Host& h) {
       std::string out = yes_no(h.make_directory("m"));
       out += yes_no(h.directory_exists("m"));
       out += yes_no(h.make_directory("m"));       // there already
       out += yes_no(h.make_directory("a.log"));   // a file has the name
       out += yes_no(h.make_directory("none/m"));  // no parent
       out += written(h, "m/f", "m/f", "x");
       return out;
     },
     "yesyesnononoyes[x]"},

    {"make_directories",
     [](Host& h) {
       std::string failed = "-";
       std::string out = yes_no(h.make_directories("m/n/o", &failed));
       out += yes_no(h.directory_exists("m/n"));
       out += yes_no(h.make_directories("m/n/o", &failed));  // there already
       out += yes_no(h.make_directories("sub/p/", &failed));
       out += yes_no(h.directory_exists("sub/p")) + failed;
       out += yes_no(h.make_directories("a.log/q", &failed));  // a file is in the way
       out += failed;
       return out + written(h, "m/n/o/f", "m/n/o/f", "x");
     },
     "yesyesyesyesyes-noa.logyes[x]"},

    // The current directory, and paths that name a file from anywhere.
    {"change_directory",
     [](Host& h) {
       put(h, "sub/Writer.Lst", "w");
       std::string a = h.absolute_path("a.log"), top = h.absolute_path(".");
       std::string out = yes_no(h.change_directory("sub"));
       out += get(h, "x.log");
       out += get(h, a);
       out += get(h, "a.log");
       out += joined(h.find_files("*.log"));
       out += joined(h.directory_names(""));
       out += h.find_name_any_case("WRITER.LST");
       out += yes_no(h.absolute_path(a) == a);
       out += yes_no(h.change_directory(top));
       out += get(h, "a.log");
       out += yes_no(h.change_directory("none"));
       return out + yes_no(h.change_directory("a.log"));
     },
     "yesinneralpha<none>x.log;Writer.Lst;x.log;Writer.Lstyesyesalphanono"},

    // File identities.
    {"one file by two paths",
     [](Host& h) {
       std::string id = h.file_identity("sub/x.log");
       return yes_no(!id.empty() && h.file_identity("./sub//x.log") == id);
     },
     "yes"},
    {"two files differ",
     [](Host& h) { return yes_no(h.file_identity("a.log") != h.file_identity("b.log")); }, "yes"},
    {"a missing file has none", [](Host& h) { return "[" + h.file_identity("none") + "]"; }, "[]"},
    {"an open file has the identity of its path",
     [](Host& h) {
       std::unique_ptr<WriteFile> file = h.open_write("./new", OpenMode::kTruncate);
       std::string id = file->identity();
       return yes_no(!id.empty() && id == h.file_identity("new"));
     },
     "yes"},

    // The file names of a directory, directories left out.
    {"directory_names",
     [](Host& h) {
       return joined(h.directory_names("")) + "|" + joined(h.directory_names("sub")) + "|" +
              joined(h.directory_names("./sub/")) + "|" + joined(h.directory_names("none"));
     },
     "a.log;b.log;c.txt;|x.log;|x.log;|"},

    // Renaming and removing.
    {"rename replaces the target",
     [](Host& h) {
       put(h, "t", "new");
       std::string out = yes_no(h.rename_file("t", "c.txt"));
       return out + get(h, "c.txt") + get(h, "t");
     },
     "yesnew<none>"},
    {"rename into a directory",
     [](Host& h) {
       std::string out = yes_no(h.rename_file("a.log", "sub/a"));
       return out + get(h, "sub/a");
     },
     "yesalpha"},
    {"rename of a missing file", [](Host& h) { return yes_no(h.rename_file("none", "x")); }, "no"},
    {"rename onto a directory",
     [](Host& h) {
       std::string out = yes_no(h.rename_file("a.log", "sub"));
       return out + get(h, "a.log");
     },
     "noalpha"},
    {"remove",
     [](Host& h) {
       std::string out = yes_no(h.remove_file("a.log"));
       out += get(h, "a.log");
       return out + yes_no(h.remove_file("a.log"));
     },
     "yes<none>no"},
};

enum class HostKind { kMemory, kSystem };

const char* host_name(HostKind kind) {
  return kind == HostKind::kMemory ? "Memory" : "System";
}
void PrintTo(HostKind kind, std::ostream* os) {
  *os << host_name(kind);
}

class HostContract : public ::testing::TestWithParam<HostKind> {
 protected:
  void SetUp() override {
    if (GetParam() == HostKind::kMemory) return;
    std::random_device rd;
    root_ = fs::temp_directory_path() / ("vantelle-contract-" + std::to_string(rd()));
    fs::create_directories(root_);
    old_cwd_ = fs::current_path();
  }
  void TearDown() override {
    if (root_.empty()) return;
    fs::current_path(old_cwd_);
    fs::remove_all(root_);
  }

  // A host with nothing in it: a fresh directory for the system's host.
  std::unique_ptr<Host> fresh_host(int row) {
    if (GetParam() == HostKind::kMemory) return std::make_unique<MemoryHost>();
    fs::path dir = root_ / std::to_string(row);
    fs::create_directory(dir);
    fs::current_path(dir);
    return make_system_host();
  }

  fs::path root_;
  fs::path old_cwd_;
};

TEST_P(HostContract, EveryRowGivesItsResult) {
  int index = 0;
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.name);
    std::unique_ptr<Host> host = fresh_host(index++);
    lay_out(*host);
    EXPECT_EQ(row.run(*host), row.want);
  }
}

INSTANTIATE_TEST_SUITE_P(Hosts, HostContract,
                         ::testing::Values(HostKind::kMemory, HostKind::kSystem),
                         [](const auto& kind) { return host_name(kind.param); });

}  // namespace
}  // namespace vantelle
