// What the fuzzers and their regression tests run: a whole cut in-process
// on a fresh in-memory host, built from arbitrary bytes, the name
// normalisation alone, and the rules that every such run must keep.
#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "io/byte_scan.h"
#include "support/memory_host.h"

namespace vantelle::fuzz {

// Splits the parts of an input: command line, WRITER.LST, a.log, b.log.
inline constexpr char kPartSeparator = '\x1e';

// One run as read from the input bytes. The bytes are split at the first
// three kPartSeparator bytes into: the command line, WRITER.LST (absent when
// empty), a.log and b.log (absent when there is no third separator). The
// command line is split at blanks; a word "!o3", "!r3", "!w3" or "!c3"
// fails the third open, read, write or close; a word "!m3" reads the files
// in place, as a mapping, in runs of 3 bytes. When no word is a file
// argument, the logs are appended. Without any separator the whole input is
// a.log, cut with no switches.
struct CutInput {
  std::vector<std::string> args;  // after the program's path
  bool has_writer_list = false;
  std::string writer_list;
  std::vector<std::string> logs;  // the texts of a.log and, if present, b.log
  HostCall fault_call = HostCall::kOpen;
  size_t fault_nth = 0;      // 0: no fault
  bool block_bodies = true;  // false: every line is cut on its own
  size_t in_place_run = 0;   // 0: files are read with read
  ScanPath scan_path = kWidestScanPath;
};

// Arguments beyond these are dropped: each file argument may match the
// files the run has written so far, and so double what it reads.
inline constexpr size_t kMaxArgs = 16;
inline constexpr size_t kMaxFileArgs = 4;

CutInput parse_cut_input(std::string_view bytes);

// Everything a run leaves behind.
struct CutOutcome {
  int status = -1;
  std::string console;
  std::string errors;  // standard error
  std::map<std::string, std::string> files;
  std::set<std::string> dirs;
  std::set<std::string> write_paths;  // every open for writing and mkdir asked for
  std::set<std::string> mkdir_paths;
  bool fault_fired = false;
  std::string fault_path;
  bool fault_reading = false;
  size_t fault_offset = 0;  // for a read: how much of the file was read before it

  bool operator==(const CutOutcome&) const = default;
};

// Runs the tool once on a fresh in-memory host holding the input's files.
CutOutcome run_cut(const CutInput& input);

// Runs `bytes` (twice, and once more without its fault when it has one) and
// checks the rules that hold for every run. Returns the first rule broken,
// or an empty string.
std::string check_cut(std::string_view bytes);

// Checks the rules of the name normalisation on `bytes`; returns the first
// rule broken, or an empty string.
std::string check_normalize(std::string_view bytes);

}  // namespace vantelle::fuzz
