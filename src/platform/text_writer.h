#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace lumatrak {

// Writes DOS text lines: every line ends with CR LF. Lines are buffered and
// written in large pieces; Close() writes the rest and closes the file.
class TextWriter {
 public:
  explicit TextWriter(std::unique_ptr<File> file);

  void WriteLine(std::string_view line);
  // Writes what is buffered and closes the file; throws FatalIoError.
  void Close();

 private:
  void Flush();

  std::unique_ptr<File> file_;
  std::string pending_;
};

// Creates (or empties) a text file; "" is standard output. Throws FatalIoError.
TextWriter CreateTextFile(FileSystem& fs, const std::string& name);

// Opens a text file for appending, creating it when missing; a Ctrl-Z in its
// last 128 bytes is cut off with everything after it, as DOS editors leave
// one there. "" is standard output. Throws FatalIoError.
TextWriter AppendTextFile(FileSystem& fs, const std::string& name);

}  // namespace lumatrak
