// The character entities that text mode decodes.
#pragma once

#include <string_view>

#include "io/byte_text.h"

namespace vantelle {

struct Entity {
  std::string_view name;
  std::string_view replacement;
};

inline constexpr Entity kEntityTable[] = {
    {"quot", "\""},
    {"amp", "&"},
    {"lt", "<"},
    {"gt", ">"},
};

// The replacement of a known entity name (letter case ignored), or null.
inline const std::string_view* entity_replacement(std::string_view name) {
  for (const Entity& entity : kEntityTable) {
    if (fold_equal(name, entity.name)) return &entity.replacement;
  }
  return nullptr;
}

}  // namespace vantelle
