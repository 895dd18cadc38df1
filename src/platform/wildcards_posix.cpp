// Wildcard expansion with the rules of glob(3) ('*', '?', "[...]", a
// backslash quoting the next byte, a leading '.' matched only by a '.'),
// done one path component at a time over a list of directories, never by
// recursion: an argument of any length and depth needs no stack to match.
#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/posix_host.h"

namespace vantelle {

namespace {

// A component with a byte that only a directory search can match.
bool has_wildcards(std::string_view component) {
  for (size_t i = 0; i < component.size(); ++i) {
    char c = component[i];
    if (c == '\\') {
      ++i;
    } else if (c == '*' || c == '?' || c == '[') {
      return true;
    }
  }
  return false;
}

// A component without wildcards, its quoting backslashes removed.
std::string unquoted(std::string_view component) {
  std::string text;
  for (size_t i = 0; i < component.size(); ++i) {
    if (component[i] == '\\' && i + 1 < component.size()) ++i;
    text += component[i];
  }
  return text;
}

bool is_directory(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool is_regular(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Appends to `out` `base` + each name in the directory `base` that matches
// `component`, followed by `separator`; with a separator, only the names
// of directories (or links to them).
void match_in(const std::string& base, const std::string& component, std::string_view separator,
              std::vector<std::string>& out) {
  DIR* dir = ::opendir(base.empty() ? "." : base.c_str());
  if (!dir) return;
  while (const struct dirent* entry = ::readdir(dir)) {
    if (::fnmatch(component.c_str(), entry->d_name, FNM_PERIOD) != 0) continue;
    std::string path = base + entry->d_name;
    if (!separator.empty()) {
      bool maybe_dir =
          entry->d_type == DT_DIR || entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN;
      if (!maybe_dir || (entry->d_type != DT_DIR && !is_directory(path))) continue;
      path += separator;
    }
    out.push_back(std::move(path));
  }
  ::closedir(dir);
}

}  // namespace

std::vector<std::string> expand_wildcards(const std::string& pattern) {
  // The paths matched so far, each ending in the separator after it.
  size_t start = pattern.find_first_not_of('/');
  if (start == std::string::npos) return {};
  std::vector<std::string> paths = {pattern.substr(0, start)};
  while (start < pattern.size() && !paths.empty()) {
    size_t end = std::min(pattern.find('/', start), pattern.size());
    size_t next = std::min(pattern.find_first_not_of('/', end), pattern.size());
    std::string component = pattern.substr(start, end - start);
    std::string_view separator = std::string_view(pattern).substr(end, next - end);
    std::vector<std::string> matched;
    for (const std::string& base : paths) {
      if (has_wildcards(component)) {
        match_in(base, component, separator, matched);
      } else {
        matched.push_back(base + unquoted(component) + std::string(separator));
      }
    }
    paths.swap(matched);
    start = next;
  }
  std::vector<std::string> files;
  for (std::string& path : paths) {
    if (is_regular(path)) files.push_back(std::move(path));
  }
  return files;
}

}  // namespace vantelle
