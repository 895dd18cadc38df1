// The host services of Windows. Paths are byte strings in the ANSI code
// page (932 on the systems the tool is made for) and go to the "A" calls of
// the system unchanged.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/console_buffer.h"
#include "platform/host.h"

namespace vantelle {

class Win32Host : public Host {
 public:
  Win32Host();
  ~Win32Host() override;

  std::unique_ptr<ReadFile> open_read(const std::string& path) override;
  std::unique_ptr<WriteFile> open_write(const std::string& path, OpenMode mode,
                                        bool* exists = nullptr) override;
  std::vector<std::string> find_files(const std::string& pattern) override;
  std::unique_ptr<ReadFile> open_stdin() override;
  bool change_directory(const std::string& path) override;
  std::string absolute_path(const std::string& path) override;
  bool make_directories(const std::string& path, std::string* failed) override;
  bool directory_exists(const std::string& path) override;
  bool make_directory(const std::string& path) override;
  std::string find_name_any_case(const std::string& name) override;
  std::string file_identity(const std::string& path) override;
  std::vector<std::string> directory_names(const std::string& dir) override;
  bool rename_file(const std::string& from, const std::string& to) override;
  bool remove_file(const std::string& path) override;
  std::string url_name_of(const std::string& name) const override;
  unsigned long process_id() const override;
  std::string last_error() const override;
  FailureKind last_error_kind() const override;
  void console_write(std::string_view text) override { console_.append(text); }
  void console_write_name(std::string_view name) override;
  void console_flush() override { console_.flush(); }
  bool console_is_terminal() const override { return is_console_; }
  std::string console_error() const override;
  void error_write(std::initializer_list<Text> parts) override;
  bool is_switch_start(char c) const override { return c == '-' || c == '/'; }
  bool is_separator(char c) const override { return c == '\\' || c == '/' || c == ':'; }
  char path_separator() const override { return '\\'; }
  bool drops_at_name_end(char c) const override { return c == '.' || c == ' '; }

 private:
  // Writes a piece of console text out; `final` when no text follows.
  void write_console(const std::string& text, bool final);
  // Notes the result of a write to standard output.
  void note_console_result(unsigned long err);

  ConsoleBuffer console_{
      [this](const std::string& text, bool final) { write_console(text, final); }};
  void* stdout_;                     // the standard output handle
  void* stderr_;                     // the standard error handle
  bool is_console_;                  // a real console gets wide characters, anything else bytes
  bool err_is_console_;              // the same for standard error
  std::string pending_;              // a lead byte waiting for its trail byte
  bool console_closed_ = false;      // its reader went away
  unsigned long console_errno_ = 0;  // why writing it failed
  unsigned long last_error_ = 0;     // why the last failed host call failed
};

// The system's text for the error code `err`, in the ANSI code page, with
// no line end or full stop; empty for 0.
std::string system_reason(unsigned long err);

// The directory part of a file argument, drive included: everything up to
// and including its last '\', '/' or ':'. Trail bytes of double-byte
// characters of `code_page` (0: the ANSI code page) are never taken for a
// separator.
std::string directory_prefix(std::string_view pattern, unsigned code_page = 0);

// Appends the UTF-16 text of the CP932 bytes `text` to `out`, with "\r\n"
// for each "\n". A byte sequence that is no CP932 character becomes U+FFFD.
// Unless `final`, a lead byte at the end waits in `pending` for the next
// call, which takes it first.
void cp932_to_console(std::string_view text, bool final, std::string& pending, std::wstring& out);

}  // namespace vantelle
