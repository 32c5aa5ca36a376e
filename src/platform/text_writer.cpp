#include "platform/text_writer.h"

#include <cstring>

namespace lumatrak {
namespace {

constexpr uint64_t kCtrlZWindow = 128;

// Returns whether the text that is left ends inside a line. The file is in
// append mode: writes go to its end, wherever the last read left it.
bool CutTrailingCtrlZ(File& file) {
  const uint64_t size = file.Size();
  if (size == 0) return false;
  const uint64_t window = size < kCtrlZWindow ? size : kCtrlZWindow;
  const uint64_t start = size - window;
  // One byte before the window too: when the Ctrl-Z is the window's first
  // byte, that byte says whether the text left ends a line.
  const uint64_t from = start > 0 ? start - 1 : 0;
  char bytes[kCtrlZWindow + 1];
  const size_t want = static_cast<size_t>(size - from);
  size_t have = 0;
  file.Seek(from);
  while (have < want) {
    const size_t got = file.Read(bytes + have, want - have);
    if (got == 0) break;
    have += got;
  }
  const char* const tail = bytes + (start - from);
  uint64_t end = from + have;
  if (have > start - from) {
    if (const void* z = std::memchr(tail, 0x1A, have - (start - from))) {
      end = start + static_cast<uint64_t>(static_cast<const char*>(z) - tail);
      file.Truncate(end);
    }
  }
  if (end <= from) return false;
  const char last = bytes[end - from - 1];
  return last != '\n' && last != '\r';
}

}  // namespace

TextWriter::TextWriter(std::unique_ptr<File> file) : file_(std::move(file)) {}

void TextWriter::WriteLine(std::string_view line) {
  pending_.append(line);
  pending_.append("\r\n");
}

void TextWriter::Write(std::string_view text) { pending_.append(text); }

void TextWriter::Flush() {
  if (pending_.empty()) return;
  file_->Write(pending_.data(), pending_.size());
  pending_.clear();
}

void TextWriter::Sync() {
  Flush();
  file_->Sync();
}

void TextWriter::Close() {
  Flush();
  file_->Close();
}

TextWriter CreateTextFile(FileSystem& fs, const std::string& name) {
  return TextWriter(OpenOrStop(fs, name, OpenMode::kCreate));
}

TextWriter AppendTextFile(FileSystem& fs, const std::string& name, bool* created) {
  std::unique_ptr<File> file = OpenOrStop(fs, name, OpenMode::kAppend, created);
  const bool inside_line = !name.empty() && CutTrailingCtrlZ(*file);
  TextWriter writer(std::move(file));
  // A last line cut short (a write that failed half-way) keeps its own line,
  // so that the first line appended now is whole.
  if (inside_line) writer.WriteLine("");
  return writer;
}

}  // namespace lumatrak
