// Library pages (-l, -r): a post becomes a small HTML page, its header laid
// out under a page head and a rule, its body after it, and a footer at its
// end. Under -r the head is one that today's browsers read well.
#pragma once

#include "cutting/post_header.h"
#include "cutting/run_state.h"

namespace vantelle {

// Writes the page head and the post's header as the page shows it: the
// header up to the writer's name, a rule, then the text after the header's
// "<p>" (or all of it after the name, see page_rest_at).
void write_page_header(RunState& st, const PostHeader& header);

// Ends the page of the post that ends here.
void write_page_footer(RunState& st);

// Where the text after the rule begins in st.post.post_buf, or kNone.
size_t page_rest_at(const RunState& st);

}  // namespace vantelle
