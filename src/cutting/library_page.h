// Library pages (-l): a post becomes a small HTML page, its header laid out
// under a page head and a rule, its body after it, and a footer at its end.
#pragma once

#include "cutting/run_state.h"

namespace vantelle {

// Writes the page head and the post's header as the page shows it: the
// header up to the writer's name, a rule, then the text after the header's
// "<p>" (or all of it after the name when there is none).
void write_page_header(RunState& st);

// Ends the page of the post that ends here.
void write_page_footer(RunState& st);

}  // namespace vantelle
