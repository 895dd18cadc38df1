// The subject that a post's title gives its thread: the title without the
// reply marks that boards and mail programs put before it ("Re: ",
// "Re^2:", "Re(3):", "Re>", "Ｒｅ："), however many there are.
#pragma once

#include <string_view>

namespace vantelle {

// `title` (UTF-8, as the listing holds it) without its leading blanks and
// reply marks and the blanks after each. A mark is "Re", "RE" or "re" (or
// their full-width forms), then an optional count "^N", "(N)" or "[N]" and
// a colon (":" or "："), or else a ">" ("＞", or "&gt;" as boards write it).
std::string_view thread_subject(std::string_view title);

}  // namespace vantelle
