#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace lumatrak {

// Writes DOS text lines: every line ends with CR LF. Lines are collected
// until Flush() or Close(), so the caller decides when they reach the file.
class TextWriter {
 public:
  explicit TextWriter(std::unique_ptr<File> file);

  void WriteLine(std::string_view line);
  // Adds text that holds its own line ends.
  void Write(std::string_view text);
  // Writes the collected lines; throws FatalIoError.
  void Flush();
  // How many bytes are collected and not yet written.
  size_t pending() const { return pending_.size(); }
  // Flushes, then forces the file to the disk (not for a standard stream).
  void Sync();
  // Writes what is collected and closes the file; throws FatalIoError.
  void Close();

 private:
  friend TextWriter AppendTextFile(FileSystem&, const std::string&, bool*);

  std::unique_ptr<File> file_;
  std::string pending_;
  bool shared_ = false;  // others may append too: every write is made under the file's lock
};

// Creates (or empties) a text file; "" is standard output. Throws FatalIoError.
TextWriter CreateTextFile(FileSystem& fs, const std::string& name);

// Opens a text file for appending, creating it when missing; *created (when
// given) learns which. Other runs may append to the same file: every write
// lands at its end, made under the file's lock. A Ctrl-Z that nothing but
// Ctrl-Z bytes and line ends follow is the end-of-file mark DOS editors
// leave, and is cut off with what follows it; a Ctrl-Z anywhere else is part
// of its line, as in the log. A last line without its line end gets one.
// "" is standard output. Throws FatalIoError.
TextWriter AppendTextFile(FileSystem& fs, const std::string& name, bool* created = nullptr);

}  // namespace lumatrak
