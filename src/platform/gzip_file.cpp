/*
 * Inflates a gzip file on demand through zlib. Read refills input_ whenever the stream has used it
 * up, and between_members_ carries over from call to call whether the file may end at this point.
 * Seek is built on Read and Restart, measuring its way by position_.
 */
#include "platform/gzip_file.h"

#include <algorithm>
#include <cerrno>
#include <limits>
#include <new>

#include "platform/fatal_io_error.h"

namespace lumatrak {
namespace {

constexpr size_t kInputBuffer = 64 * 1024;
// zlib's window of 32 KiB, for gzip wrapping only (not raw or zlib data).
constexpr int kGzipWindowBits = 15 + 16;

}  // namespace

GzipFile::GzipFile(std::unique_ptr<File> compressed)
    : compressed_(std::move(compressed)), input_(new unsigned char[kInputBuffer]) {
  // A throw here skips the destructor, so inflateEnd does not run on a stream that was not set up.
  if (inflateInit2(&stream_, kGzipWindowBits) != Z_OK) throw std::bad_alloc();
}

GzipFile::~GzipFile() { inflateEnd(&stream_); }

void GzipFile::Damaged(const char* what) {
  throw FatalIoError(name(), "decompress", kExitDamagedCompressedLog, what);
}

size_t GzipFile::Read(char* buffer, size_t n) {
  if (n == 0) return 0;
  // zlib counts in uInt, so a larger request is cut to its maximum and gives a short read.
  const uInt wanted = static_cast<uInt>(std::min<size_t>(n, std::numeric_limits<uInt>::max()));
  stream_.next_out = reinterpret_cast<Bytef*>(buffer);
  stream_.avail_out = wanted;
  // Goes round until some text is out, because returning 0 would mean the end: a header or an
  // empty member uses up input without yielding a byte.
  while (stream_.avail_out == wanted) {
    if (stream_.avail_in == 0) {
      const size_t got = compressed_->Read(reinterpret_cast<char*>(input_.get()), kInputBuffer);
      if (got == 0) {
        if (between_members_) return 0;
        Damaged("compressed data cut short");
      }
      stream_.next_in = input_.get();
      stream_.avail_in = static_cast<uInt>(got);
    }
    if (between_members_) {
      // Zero bytes after a member are padding that ends the file, as gzip
      // reads them; any other byte must start another member.
      if (*stream_.next_in == 0) {
        SkipPadding();
        return 0;
      }
      // Leaves next_in and avail_in alone, so the new member starts at the byte just examined.
      inflateReset(&stream_);
      between_members_ = false;
    }
    const int result = inflate(&stream_, Z_NO_FLUSH);
    if (result == Z_STREAM_END) {
      between_members_ = true;
    } else if (result == Z_MEM_ERROR) {
      throw std::bad_alloc();
    } else if (result != Z_OK && result != Z_BUF_ERROR) {
      Damaged(stream_.msg != nullptr ? stream_.msg : "damaged compressed data");
    }
  }
  const size_t got = wanted - stream_.avail_out;
  position_ += got;
  return got;
}

void GzipFile::SkipPadding() {
  for (;;) {
    const Bytef* const begin = stream_.next_in;
    if (std::any_of(begin, begin + stream_.avail_in, [](Bytef c) { return c != 0; })) {
      Damaged("bytes after the zero padding");
    }
    // With no input left and between_members_ still true, a later Read asks the file again and
    // returns 0 at its end.
    stream_.avail_in = 0;
    const size_t got = compressed_->Read(reinterpret_cast<char*>(input_.get()), kInputBuffer);
    if (got == 0) return;
    stream_.next_in = input_.get();
    stream_.avail_in = static_cast<uInt>(got);
  }
}

void GzipFile::Restart() {
  compressed_->Seek(0);
  inflateReset(&stream_);
  // Input still buffered belongs to the old position and must not be inflated after the seek.
  stream_.avail_in = 0;
  between_members_ = false;
  position_ = 0;
}

void GzipFile::Seek(uint64_t offset) {
  if (offset < position_) Restart();
  char discard[4096];
  while (position_ < offset) {
    const size_t want = static_cast<size_t>(std::min<uint64_t>(sizeof discard, offset - position_));
    // The text ends before offset: position_ stays at its length, and no error is raised.
    if (Read(discard, want) == 0) return;
  }
}

void GzipFile::Close() { compressed_->Close(); }

std::optional<CalendarDate> GzipFile::ModificationDate() { return compressed_->ModificationDate(); }

void GzipFile::Write(const char*, size_t) { throw FatalIoError::FromErrno(name(), "write", EBADF); }

uint64_t GzipFile::Size() { throw FatalIoError::FromErrno(name(), "measure", ESPIPE); }

void GzipFile::Truncate(uint64_t) { throw FatalIoError::FromErrno(name(), "truncate", EBADF); }

}  // namespace lumatrak
