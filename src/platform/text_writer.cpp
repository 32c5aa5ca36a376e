#include "platform/text_writer.h"

#include <cstring>

namespace lumatrak {
namespace {

constexpr uint64_t kCtrlZWindow = 128;

void CutTrailingCtrlZ(File& file) {
  uint64_t size = file.Size();
  const uint64_t window = size < kCtrlZWindow ? size : kCtrlZWindow;
  if (window > 0) {
    char tail[kCtrlZWindow];
    file.Seek(size - window);
    size_t have = 0;
    while (have < window) {
      const size_t got = file.Read(tail + have, window - have);
      if (got == 0) break;
      have += got;
    }
    if (const void* z = std::memchr(tail, 0x1A, have)) {
      size = size - window + static_cast<uint64_t>(static_cast<const char*>(z) - tail);
      file.Truncate(size);
    }
  }
  file.Seek(size);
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
  if (!name.empty()) CutTrailingCtrlZ(*file);
  return TextWriter(std::move(file));
}

}  // namespace lumatrak
