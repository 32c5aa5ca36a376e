#pragma once

#include <stdexcept>
#include <string>

namespace lumatrak {

// Exit codes for failures the operating system does not number. Linux errno
// values stay below 134, so these never collide with one.
inline constexpr int kExitShortYearIndex = 150;
inline constexpr int kExitShortDayData = 151;
inline constexpr int kExitBadIndexEntry = 152;
inline constexpr int kExitAmbiguousStoreFile = 153;
inline constexpr int kExitDamagedCompressedLog = 154;
inline constexpr int kExitLogChanged = 155;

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
