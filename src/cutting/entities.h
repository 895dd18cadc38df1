// The character entities that text mode decodes.
#pragma once

#include <cstdint>
#include <iterator>
#include <string_view>

namespace vantelle {

struct Entity {
  std::string_view name;  // in lower case
  std::string_view replacement;
};

inline constexpr Entity kEntityTable[] = {
    {"quot", "\""},
    {"amp", "&"},
    {"lt", "<"},
    {"gt", ">"},
};

namespace entity_detail {

// The bytes of a name of up to 4 bytes in one word, the first lowest, with
// 0x20 set in each: a letter and its capital give the same word, and no
// other byte gives that of a letter.
constexpr uint32_t folded_word(std::string_view name) {
  uint32_t word = 0;
  for (size_t i = 0; i < name.size(); ++i) {
    word |= (static_cast<uint32_t>(static_cast<unsigned char>(name[i])) | 0x20) << (8 * i);
  }
  return word;
}

constexpr bool lower_letters(std::string_view name) {
  for (char c : name) {
    if (c < 'a' || c > 'z') return false;
  }
  return !name.empty() && name.size() <= 4;
}

struct Key {
  uint32_t word;
  size_t size;
};

inline constexpr Key kKeys[] = {
    {folded_word(kEntityTable[0].name), kEntityTable[0].name.size()},
    {folded_word(kEntityTable[1].name), kEntityTable[1].name.size()},
    {folded_word(kEntityTable[2].name), kEntityTable[2].name.size()},
    {folded_word(kEntityTable[3].name), kEntityTable[3].name.size()},
};
static_assert(std::size(kKeys) == std::size(kEntityTable));
static_assert(lower_letters(kEntityTable[0].name) && lower_letters(kEntityTable[1].name) &&
              lower_letters(kEntityTable[2].name) && lower_letters(kEntityTable[3].name));

}  // namespace entity_detail

// The replacement of a known entity name (letter case ignored), or null.
// Every known name is 2 to 4 letters long, so one word comparison per name
// decides it; this runs for every entity of a log.
inline const std::string_view* entity_replacement(std::string_view name) {
  if (name.size() < 2 || name.size() > 4) return nullptr;
  uint32_t word = entity_detail::folded_word(name);
  for (size_t i = 0; i < std::size(kEntityTable); ++i) {
    if (entity_detail::kKeys[i].word == word && entity_detail::kKeys[i].size == name.size()) {
      return &kEntityTable[i].replacement;
    }
  }
  return nullptr;
}

}  // namespace vantelle
