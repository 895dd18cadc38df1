// The cutting loop: reads one log file as logical lines, finds its posts and
// their headers, and routes every line to a post file or to JUNK.TXT.
#pragma once

#include "cutting/run_state.h"

namespace vantelle {

// Cuts the log named by st.in.in_path. Returns 1 when the file was read and
// every post file could be created and written, else 0.
int cut_log_file(RunState& st);

// Handles one logical line in st.in.line_buf: the comment toggle, the post
// boundary, header collection and the line's output.
void handle_line(RunState& st);

// Ends the input file: completes a header still being collected and closes
// the post file that is open or held back.
void end_of_input(RunState& st);

}  // namespace vantelle
