/*
 * Looks up a Chromium executable and runs it through the shell as a child process, handing back
 * its standard output as a string.
 */
#include "support/browser.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "support/cut_case.h"

namespace fs = std::filesystem;

namespace vantelle::test {

std::string find_chromium() {
  if (const char* given = std::getenv("VANTELLE_CHROMIUM"); given && *given) return given;
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "";
  // An end past the last colon is clamped to the size, so the last entry is searched too: for
  // "/a:/b" start goes 0, 3, 6, and 6 > 5 ends the loop.
  for (size_t start = 0; start <= dirs.size();) {
    size_t end = std::min(dirs.find(':', start), dirs.size());
    for (const char* name : {"chromium", "chromium-browser"}) {
      fs::path candidate = fs::path(dirs.substr(start, end - start)) / name;
      // An empty entry, or an unset PATH, leaves a bare name with no parent, which would otherwise
      // be looked up in the current directory.
      if (!candidate.parent_path().empty() && fs::exists(candidate)) return candidate.string();
    }
    start = end + 1;
  }
  return {};
}

// `flags` goes in unquoted so that the shell splits it into separate arguments; a caller must
// quote any special characters in it.
std::string run_chromium(const std::string& chromium, const std::string& flags,
                         const fs::path& page, const fs::path& profile) {
  // The sandbox refuses to start as root; a user's run keeps it.
  std::string sandbox = ::geteuid() == 0 ? " --no-sandbox" : "";
  std::string command = "timeout 120 " + shell_quote(chromium) + " --headless --disable-gpu" +
                        sandbox +
                        " --disable-quic --no-first-run --disable-background-networking"
                        " --disable-component-update --disable-sync --user-data-dir=" +
                        shell_quote(profile.string()) + " " + flags + " " +
                        shell_quote("file://" + page.string()) + " 2>/dev/null";
  std::string out;
  if (std::FILE* p = popen(command.c_str(), "r")) {
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    pclose(p);
  }
  return out;
}

}  // namespace vantelle::test
