// Headless Chromium for the tests that open the tool's pages in a real
// browser: found on PATH (chromium, chromium-browser) or named by
// VANTELLE_CHROMIUM, started with a fresh profile and without the
// background traffic a closed network refuses.
#pragma once

#include <filesystem>
#include <string>

namespace vantelle::test {

// The browser's path, or empty where there is none.
std::string find_chromium();

// Runs the browser headless on the page at `page` with `flags` (such as
// "--dump-dom", "--screenshot=FILE --window-size=640,480") and returns
// what it printed. `profile` is a directory of the test's own.
std::string run_chromium(const std::string& chromium, const std::string& flags,
                         const std::filesystem::path& page, const std::filesystem::path& profile);

}  // namespace vantelle::test

// Skips the test where no browser is installed, or fails it where one is
// needed (VANTELLE_NEED_BROWSER, as in CI).
#define VANTELLE_NEED_CHROMIUM(chromium)                                             \
  do {                                                                               \
    if (!(chromium).empty()) break;                                                  \
    if (std::getenv("VANTELLE_NEED_BROWSER")) FAIL() << "chromium is not installed"; \
    GTEST_SKIP() << "chromium is not installed (apt-get install chromium)";          \
  } while (0)
