#include "platform/text_writer.h"

namespace lumatrak {
namespace {

constexpr char kCtrlZ = 0x1A;
constexpr uint64_t kTailBlock = 4096;

bool EndsText(char c) { return c == kCtrlZ || c == '\r' || c == '\n'; }

// Reads exactly n bytes at `offset`; false when the file holds fewer.
bool ReadAt(File& file, uint64_t offset, char* bytes, size_t n) {
  file.Seek(offset);
  size_t have = 0;
  while (have < n) {
    const size_t got = file.Read(bytes + have, n - have);
    if (got == 0) return false;
    have += got;
  }
  return true;
}

// Cuts off an end-of-file mark: the first Ctrl-Z of the run of Ctrl-Z bytes
// and line ends that closes the file, with the rest of that run. Only that
// run is ever cut, never a byte of a line, and the caller holds the file's
// lock, so no other run appends between the reading and the cut. Returns
// whether the text left ends inside a line. The file is in append mode:
// writes go to its end, wherever the last read left it.
bool CutEndOfFileMark(File& file) {
  const uint64_t size = file.Size();
  uint64_t runStart = size;  // where the closing run of Ctrl-Z and line ends begins
  uint64_t mark = size;      // its first Ctrl-Z; `size` while none is found
  char bytes[kTailBlock];
  bool runEnded = false;
  while (runStart > 0 && !runEnded) {
    const uint64_t from = runStart > kTailBlock ? runStart - kTailBlock : 0;
    const size_t n = static_cast<size_t>(runStart - from);
    // A file cut short meanwhile by a run that takes no lock: nothing is cut.
    if (!ReadAt(file, from, bytes, n)) return false;
    size_t i = n;
    while (i > 0 && EndsText(bytes[i - 1])) {
      --i;
      if (bytes[i] == kCtrlZ) mark = from + i;
    }
    runEnded = i > 0;
    runStart = from + i;
  }
  if (mark < size) file.Truncate(mark);
  // Left ending where the run starts, the text ends with a byte of a line.
  return mark > 0 && mark == runStart;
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
  const std::unique_ptr<FileLock> lock = shared_ ? file_->Lock() : nullptr;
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
  bool inside_line = false;
  if (!name.empty()) {
    const std::unique_ptr<FileLock> lock = file->Lock();
    inside_line = CutEndOfFileMark(*file);
  }
  TextWriter writer(std::move(file));
  writer.shared_ = !name.empty();
  // A last line cut short (a write that failed half-way) keeps its own line,
  // so that the first line appended now is whole.
  if (inside_line) writer.WriteLine("");
  return writer;
}

}  // namespace lumatrak
