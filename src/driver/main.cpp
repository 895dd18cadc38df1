// The entry point of the vantelle command.
#include <new>
#include <string>
#include <vector>

#include "cutting/run_state.h"
#include "driver/command_line.h"
#include "messages/messages.h"
#include "platform/system_host.h"

int main(int argc, char** argv) {
  std::unique_ptr<vantelle::Host> host = vantelle::make_system_host();
  int status = 1;
  bool out_of_memory = false;
  {
    vantelle::RunState st(*host);
    try {
      std::vector<std::string> args(argv, argv + argc);
      status = vantelle::run_vantelle(st, args);
    } catch (const std::bad_alloc&) {
      out_of_memory = true;
    }
  }  // the streams still open are flushed and closed with the run state
  // Memory ran out outside the cut of a file (the cut of a file deals with
  // it itself).
  if (out_of_memory) vantelle::report(*host, vantelle::kOutOfMemory);
  host->console_flush();
  return status;
}
