// Opens a log or WRITER.LST for reading as CP932, whatever Japanese encoding
// it is written in. The block where its bytes first leave ASCII is examined
// as it is read; a UTF-8, EUC-JP, UTF-16 or ISO-2022-JP file is converted
// block by block as it is read (so memory stays flat), and any other file
// passes through unchanged.
#pragma once

#include <memory>
#include <string>

#include "platform/host.h"
#include "platform/text_codec.h"

namespace vantelle {

// Opens `path` through `host` and reads its first block; null when it cannot
// be opened. `*encoding` gets the encoding the file is read in.
std::unique_ptr<ReadFile> open_decoding(Host& host, const std::string& path,
                                        TextEncoding* encoding);

// The same over a file already open (standard input, a test's file).
std::unique_ptr<ReadFile> decoding_file(std::unique_ptr<ReadFile> file, TextEncoding* encoding);

// The size of the block that decides a file's encoding: from where its
// bytes first leave ASCII.
inline constexpr size_t kExamineSize = 256 * 1024;

}  // namespace vantelle
