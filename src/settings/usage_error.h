#pragma once

#include <stdexcept>
#include <string>

namespace lumatrak {

// The command line asks for something the program does not take. Thrown
// while the settings are read, so the run stops before it harvests or
// writes anything; the message names the argument at fault.
class UsageError : public std::runtime_error {
 public:
  explicit UsageError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace lumatrak
