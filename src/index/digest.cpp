/*
 * Builds keys by putting each field's length before its bytes.
 */
#include "index/digest.h"

namespace vantelle {

void append_field(std::string& key, std::string_view field) {
  uint64_t size = field.size();
  // Eight bytes in host order, so "ab" appends ten.
  key.append(reinterpret_cast<const char*>(&size), sizeof size);
  key.append(field);
}

}  // namespace vantelle
