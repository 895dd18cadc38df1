#include "cutting/output_file.h"

#include "encoding/recoding_file.h"

namespace vantelle {

std::unique_ptr<WriteFile> open_output(Host& host, bool utf8, const std::string& path,
                                       OpenMode mode, bool* exists) {
  std::unique_ptr<WriteFile> file = host.open_write(path, mode, exists);
  if (file && utf8) file = utf8_file(std::move(file));
  return file;
}

}  // namespace vantelle
