#include "platform/text_writer.h"

#include <cstring>

namespace lumatrak {
namespace {

constexpr uint64_t kCtrlZWindow = 128;

// Returns whether the text that is left ends inside a line.
bool CutTrailingCtrlZ(File& file) {
  uint64_t size = file.Size();
  const uint64_t window = size < kCtrlZWindow ? size : kCtrlZWindow;
  if (window == 0) return false;
  char tail[kCtrlZWindow];
  file.Seek(size - window);
  size_t have = 0;
  while (have < window) {
    const size_t got = file.Read(tail + have, window - have);
    if (got == 0) break;
    have += got;
  }
  if (const void* z = std::memchr(tail, 0x1A, have)) {
    have = static_cast<size_t>(static_cast<const char*>(z) - tail);
    size = size - window + have;
    file.Truncate(size);
  }
  file.Seek(size);
  return have > 0 && tail[have - 1] != '\n' && tail[have - 1] != '\r';
}

}  // namespace

TextWriter::TextWriter(std::unique_ptr<File> file) : file_(std::move(file)) {}

void TextWriter::WriteLine(std::string_view line) {
  pending_.append(line);
  pending_.append("\r\n");
}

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

TextWriter AppendTextFile(FileSystem& fs, const std::string& name) {
  std::unique_ptr<File> file = OpenOrStop(fs, name, OpenMode::kAppend);
  const bool inside_line = !name.empty() && CutTrailingCtrlZ(*file);
  TextWriter writer(std::move(file));
  // A last line cut short (a write that failed half-way) keeps its own line,
  // so that the first line appended now is whole.
  if (inside_line) writer.WriteLine("");
  return writer;
}

}  // namespace lumatrak
