// A file written in UTF-8 although the tool's text is CP932: each write is
// converted on its way to the file. A character split between two writes
// waits for the rest of it.
#pragma once

#include <memory>

#include "platform/host.h"

namespace vantelle {

// `file` with UTF-8 conversion in front of it, or `file` itself when the host
// cannot convert.
std::unique_ptr<WriteFile> utf8_file(std::unique_ptr<WriteFile> file);

}  // namespace vantelle
