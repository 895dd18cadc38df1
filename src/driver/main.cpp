// The entry point of the vantelle command.
#include <string>
#include <vector>

#include "cutting/run_state.h"
#include "driver/command_line.h"
#include "platform/system_host.h"

int main(int argc, char** argv) {
  std::unique_ptr<vantelle::Host> host = vantelle::make_system_host();
  vantelle::RunState st(*host);
  std::vector<std::string> args(argv, argv + argc);
  return vantelle::run_vantelle(st, args);
}
