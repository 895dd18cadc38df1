// The host services of POSIX systems (Linux, macOS).
#pragma once

#include <memory>
#include <string>

#include "platform/console_buffer.h"
#include "platform/cp932_converter.h"
#include "platform/host.h"

namespace vantelle {

class PosixHost : public Host {
 public:
  PosixHost();
  ~PosixHost() override;

  std::unique_ptr<ReadFile> open_read(const std::string& path) override;
  std::unique_ptr<WriteFile> open_write(const std::string& path, OpenMode mode) override;
  std::vector<std::string> find_files(const std::string& pattern) override;
  bool directory_exists(const std::string& path) override;
  bool make_directory(const std::string& path) override;
  std::string file_identity(const std::string& path) override;
  std::string file_name_of(std::string_view code) override;
  void console_write(std::string_view text) override { console_.append(text); }
  void console_flush() override { console_.flush(); }
  bool is_switch_start(char c) const override { return c == '-'; }
  bool is_separator(char c) const override { return c == '/'; }
  char path_separator() const override { return '/'; }

 private:
  // Takes the locale from the environment and decides how console text
  // reaches the terminal.
  void open_console();
  // Writes a piece of console text out; `final` when no text follows.
  void write_console(const std::string& text, bool final);

  ConsoleBuffer console_{
      [this](const std::string& text, bool final) { write_console(text, final); }};
  std::unique_ptr<Cp932Converter> converter_;  // null: bytes go out unchanged
  // The locale's codeset when console text and file names made from CP932
  // text are converted to it; empty when they keep their bytes.
  std::string codeset_;
};

}  // namespace vantelle
