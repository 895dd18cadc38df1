// The host services of POSIX systems (Linux, macOS).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/console_buffer.h"
#include "platform/cp932_converter.h"
#include "platform/host.h"

namespace vantelle {

class PosixHost : public Host {
 public:
  PosixHost();
  ~PosixHost() override;

  std::unique_ptr<ReadFile> open_read(const std::string& path) override;
  std::unique_ptr<WriteFile> open_write(const std::string& path, OpenMode mode,
                                        bool* exists = nullptr) override;
  std::vector<std::string> find_files(const std::string& pattern) override;
  std::unique_ptr<ReadFile> open_stdin() override;
  bool change_directory(const std::string& path) override;
  std::string absolute_path(const std::string& path) override;
  bool directory_exists(const std::string& path) override;
  bool make_directory(const std::string& path) override;
  std::string find_name_any_case(const std::string& name) override;
  std::string file_identity(const std::string& path) override;
  std::string file_name_of(std::string_view code) override;
  std::vector<std::string> directory_names(const std::string& dir) override;
  bool rename_file(const std::string& from, const std::string& to) override;
  bool remove_file(const std::string& path) override;
  unsigned long process_id() const override;
  std::string last_error() const override;
  FailureKind last_error_kind() const override;
  void console_write(std::string_view text) override { console_.append(text); }
  void console_write_name(std::string_view name) override;
  void console_flush() override { console_.flush(); }
  bool console_is_terminal() const override { return is_terminal_; }
  std::string console_error() const override;
  void error_write(std::initializer_list<Text> parts) override;
  bool is_switch_start(char c) const override { return c == '-'; }
  bool is_separator(char c) const override { return c == '/'; }
  char path_separator() const override { return '/'; }

 private:
  // Takes the locale from the environment and decides how console text
  // reaches the terminal.
  void open_console();
  // Writes a piece of console text out; `final` when no text follows.
  void write_console(const std::string& text, bool final);
  // Writes bytes ready for the terminal to standard output.
  void write_out(std::string_view bytes);

  ConsoleBuffer console_{
      [this](const std::string& text, bool final) { write_console(text, final); }};
  std::unique_ptr<Cp932Converter> converter_;        // null: bytes go out unchanged
  std::unique_ptr<Cp932Converter> error_converter_;  // the same, for standard error
  bool is_terminal_ = false;
  bool console_closed_ = false;  // its reader went away
  int console_errno_ = 0;        // why writing it failed
  int last_errno_ = 0;           // why the last failed host call failed
  std::string console_out_;      // console text an interrupted run's console did not take
  // The locale's codeset when console text and file names made from CP932
  // text are converted to it; empty when they keep their bytes.
  std::string codeset_;
};

// The codeset named by the first set one of the locale variables LC_ALL,
// LC_CTYPE and LANG ("UTF-8" of "de_DE.UTF-8@euro"); empty when it names
// none.
std::string locale_codeset(const char* lc_all, const char* lc_ctype, const char* lang);
// The regular files whose paths match `pattern` by the rules of glob(3),
// in no particular order.
std::vector<std::string> expand_wildcards(const std::string& pattern);

}  // namespace vantelle
