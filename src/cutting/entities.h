// The character entities that text mode decodes.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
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

// True when every known name is 2 to 4 lower-case letters, the names that
// entity_replacement looks for.
constexpr bool names_are_short_lower_words() {
  for (const Entity& entity : kEntityTable) {
    if (entity.name.size() < 2 || entity.name.size() > 4) return false;
    for (char c : entity.name) {
      if (c < 'a' || c > 'z') return false;
    }
  }
  return true;
}
static_assert(names_are_short_lower_words());

struct Key {
  uint32_t word;
  size_t size;
};

constexpr std::array<Key, std::size(kEntityTable)> make_keys() {
  std::array<Key, std::size(kEntityTable)> keys{};
  for (size_t i = 0; i < keys.size(); ++i) {
    keys[i] = {folded_word(kEntityTable[i].name), kEntityTable[i].name.size()};
  }
  return keys;
}

// The folded word and length of each name of kEntityTable, in its order.
inline constexpr std::array<Key, std::size(kEntityTable)> kKeys = make_keys();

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

// entity_replacement, for a name at `name` of `size` bytes where the 4
// bytes from `name` on may be read whatever `size` is: one load and no
// branch, for a loop where found and unknown names come in no order.
inline const std::string_view* entity_replacement_at(const char* name, size_t size) {
  static constexpr uint32_t kSizeMask[3] = {0xFFFF, 0xFFFFFF, 0xFFFFFFFF};
  uint32_t word;
  std::memcpy(&word, name, 4);
  // No folded name byte is zero, so the word tells the size as well.
  word = (word | 0x20202020) & (size - 2 < 3 ? kSizeMask[(size - 2) % 3] : 0);
  const std::string_view* found = nullptr;
  for (size_t i = 0; i < std::size(kEntityTable); ++i) {
    found = entity_detail::kKeys[i].word == word ? &kEntityTable[i].replacement : found;
  }
  return found;
}

}  // namespace vantelle
