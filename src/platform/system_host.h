// The host services of the system the tool was built for.
#pragma once

#include <memory>

#include "platform/host.h"

namespace vantelle {

std::unique_ptr<Host> make_system_host();

}  // namespace vantelle
