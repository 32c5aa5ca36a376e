#pragma once

#include <zlib.h>

#include <memory>

#include "platform/file_system.h"

namespace lumatrak {

// Reads a gzip-compressed file as the text it holds, a stream at a time: the
// compressed file is only read, and memory stays at the inflater's window and
// one input buffer, however large the file. Members written one after another
// (as `gzip -c a >> b.gz` leaves them) read as one text, and zero bytes after
// the last member (the padding some tools add) end it, as gzip reads them.
// Damaged data, a file cut short (an empty one too) and any other bytes after
// a member that do not start a member throw FatalIoError with
// kExitDamagedCompressedLog.
class GzipFile : public File {
 public:
  explicit GzipFile(std::unique_ptr<File> compressed);
  ~GzipFile() override;
  GzipFile(const GzipFile&) = delete;
  GzipFile& operator=(const GzipFile&) = delete;

  size_t Read(char* buffer, size_t n) override;
  // Seeks in the text: back to the start by reading the file again, forward
  // by reading and dropping.
  void Seek(uint64_t offset) override;
  void Close() override;
  const std::string& name() const override { return compressed_->name(); }
  std::optional<CalendarDate> ModificationDate() override;

  // A compressed file is never changed, and its text has no known size:
  // these throw FatalIoError.
  void Write(const char* data, size_t n) override;
  uint64_t Size() override;
  void Truncate(uint64_t size) override;
  void Sync() override {}

 private:
  [[noreturn]] void Damaged(const char* what);
  // Reads the zero bytes that pad the file to its end; throws at any other.
  void SkipPadding();
  void Restart();

  std::unique_ptr<File> compressed_;
  std::unique_ptr<unsigned char[]> input_;
  z_stream stream_{};
  bool between_members_ = false;  // a member ended; the file may end here
  uint64_t position_ = 0;         // bytes of text read so far
};

}  // namespace lumatrak
