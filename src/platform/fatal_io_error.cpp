/*
 * Builds the program's file errors: the parts are kept for callers to query and also joined into
 * one message, which what() returns.
 */
#include "platform/fatal_io_error.h"

#include <cstring>

namespace lumatrak {
namespace {

std::string Describe(const std::string& file, const std::string& operation, int number,
                     const std::string& reason) {
  return "cannot " + operation + " " + file + ": " + reason + " (error " + std::to_string(number) +
         ")";
}

}  // namespace

// The base is initialised before the members, so Describe reads the strings before they are moved
// from.
FatalIoError::FatalIoError(std::string file, std::string operation, int number, std::string reason)
    : std::runtime_error(Describe(file, operation, number, reason)),
      file_(std::move(file)),
      operation_(std::move(operation)),
      number_(number),
      reason_(std::move(reason)) {}

FatalIoError FatalIoError::FromErrno(const std::string& file, const std::string& operation,
                                     int error) {
  return FatalIoError(file, operation, error, std::strerror(error));
}

// An empty name means a standard stream; `writing` decides which.
std::string DisplayName(const std::string& name, bool writing) {
  if (!name.empty()) return name;
  return writing ? "standard output" : "standard input";
}

}  // namespace lumatrak
