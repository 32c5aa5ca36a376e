#pragma once

#include <stdexcept>
#include <string>

#include "platform/exit_codes.h"

namespace lumatrak {

// The one error path of the program: thrown where a file operation fails,
// caught only in main, which prints what() and exits with number().
class FatalIoError : public std::runtime_error {
 public:
  FatalIoError(std::string file, std::string operation, int number, std::string reason);

  const std::string& file() const { return file_; }
  const std::string& operation() const { return operation_; }
  int number() const { return number_; }
  const std::string& reason() const { return reason_; }

  // Builds the error for a failed system call from its errno value.
  static FatalIoError FromErrno(const std::string& file, const std::string& operation, int error);

 private:
  std::string file_;
  std::string operation_;
  int number_;
  std::string reason_;
};

// How a file name is shown in messages: the standard streams have no name.
std::string DisplayName(const std::string& name, bool writing);

}  // namespace lumatrak
