#include "platform/line_reader.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <system_error>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#ifdef __x86_64__
#include <immintrin.h>
#endif

namespace lumatrak {
namespace {
constexpr char kCtrlZ = 0x1A;
constexpr size_t kInitialBuffer = 64 * 1024;

}  // namespace

void LineReader::Shape::ExtendEndingInCtrlZ(const char* bytes, size_t n) {
  size_t content = n;
  while (content > 0 && bytes[content - 1] == kCtrlZ) --content;
  if (content > 0) contentEnd = length + content;
  length += n;
}

LineReader::LineReader(File& file, size_t buffer_size, CtrlZ ctrl_z, Reading reading,
                       LongLines long_lines)
    : file_(file),
      ctrl_z_(ctrl_z),
      long_lines_(long_lines),
      max_capacity_(std::max(buffer_size, 2 * kMaxLine)),
      capacity_(std::min(max_capacity_, kInitialBuffer)) {
  if (reading == Reading::kAhead) {
    try {
      readAhead_ = std::make_unique<ReadAhead>(file, buffer_size, kChunks);
    } catch (const std::system_error&) {
      // No thread to be had (a limit on processes or address space): the
      // file is read in turn, as well if more slowly.
    }
  }
  if (readAhead_) {
    data_ = nullptr;
  } else {
    buffer_.reset(new char[capacity_]);
    data_ = buffer_.get();
  }
}

bool LineReader::EndAtCtrlZ(size_t got) {
  if (ctrl_z_ != CtrlZ::kEndsText) return false;
  const void* z = std::memchr(data_ + end_, kCtrlZ, got);
  if (z == nullptr) return false;
  end_ = static_cast<size_t>(static_cast<const char*>(z) - data_);
  at_end_of_text_ = true;
  return true;
}

// The unfinished line is at most kMaxLine bytes: a longer one has its head
// copied aside before more is read. It goes in the room before the chunk,
// so the chunk's bytes are scanned where the reading thread put them.
bool LineReader::TakeChunk() {
  const ReadAhead::Chunk chunk = readAhead_->Next();
  if (chunk.size == 0) {
    at_end_of_text_ = true;
    return false;
  }
  const size_t unfinished = end_ - begin_;
  static_assert(ReadAhead::kRoom >= kMaxLine);
  char* const start = chunk.data - unfinished;
  if (unfinished > 0) std::memcpy(start, data_ + begin_, unfinished);
  data_ = start;
  begin_ = 0;
  end_ = unfinished;
  if (EndAtCtrlZ(chunk.size)) return true;
  end_ += chunk.size;
  return true;
}

bool LineReader::Fill() {
  if (at_end_of_text_) return false;
  if (readAhead_) return TakeChunk();
  if (begin_ > 0) {
    // Keep what is left of the current line at the front of the buffer.
    std::memmove(data_, data_ + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  if (filled_ && capacity_ < max_capacity_) {
    const size_t grown = std::min(max_capacity_, 2 * capacity_);
    std::unique_ptr<char[]> larger(new char[grown]);
    std::memcpy(larger.get(), data_, end_);
    buffer_ = std::move(larger);
    data_ = buffer_.get();
    capacity_ = grown;
  }
  if (end_ == capacity_) return false;
  const size_t got = file_.Read(data_ + end_, capacity_ - end_);
  filled_ = end_ + got == capacity_;
  if (got == 0) {
    at_end_of_text_ = true;
    return false;
  }
  if (EndAtCtrlZ(got)) return true;
  end_ += got;
  return true;
}

// Lines are short, so one pass that looks for both line-end bytes sixteen at
// a time beats a library search per byte value and per line.
size_t LineReader::FindLineEnd() const {
  const char* const base = data_;
  const char* p = base + begin_;
  const char* const end = base + end_;
#ifdef __SSE2__
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  for (; end - p >= 16; p += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const int hits =
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, cr), _mm_cmpeq_epi8(bytes, lf)));
    if (hits != 0) return static_cast<size_t>(p - base) + static_cast<size_t>(__builtin_ctz(hits));
  }
#endif
  for (; p < end; ++p) {
    if (*p == '\r' || *p == '\n') return static_cast<size_t>(p - base);
  }
  return end_;
}

void LineReader::ConsumeLineEnd(size_t pos) {
  begin_ = pos + 1;
  if (data_[pos] != '\r') return;
  if (begin_ < end_) {
    if (data_[begin_] == '\n') ++begin_;
  } else {
    skip_lf_ = true;  // the LF, if any, is in the next read
  }
}

void LineReader::SkipRestOfLine(Shape* shape) {
  const bool tails = long_lines_ == LongLines::kHeadAndTail;
  for (;;) {
    const size_t pos = FindLineEnd();
    const size_t skipped = (pos < end_ ? pos : end_) - begin_;
    if (shape != nullptr) shape->Extend(data_ + begin_, skipped);
    if (tails) tail_.Append(data_ + begin_, skipped);
    if (pos < end_) {
      ConsumeLineEnd(pos);
      return;
    }
    begin_ = end_;
    if (!Fill()) return;
  }
}

std::string_view LineReader::HeadAndTail() {
  const std::string_view tail = tail_.bytes();
  std::memcpy(long_line_ + kMaxLine, tail.data(), tail.size());
  return {long_line_, kMaxLine + tail.size()};
}

std::string_view LineReader::LongLine(const char* start, size_t length) {
  if (long_lines_ == LongLines::kHead) return {start, kMaxLine};
  if (length <= kMaxHeadAndTail) return {start, length};
  std::memcpy(long_line_, start, kMaxLine);
  tail_.Clear();
  tail_.Append(start + kMaxLine, length - kMaxLine);
  return HeadAndTail();
}

template <bool kMeasure>
inline __attribute__((always_inline)) bool LineReader::ReadRawLine(std::string_view* line,
                                                                   Shape* shape) {
  for (;;) {
    if (skip_lf_ && begin_ < end_) {
      skip_lf_ = false;
      if (data_[begin_] == '\n') ++begin_;
    }
    const size_t pos = FindLineEnd();
    if (pos < end_) {
      const char* const start = data_ + begin_;
      const size_t length = pos - begin_;
      *line = length <= kMaxLine ? std::string_view(start, length) : LongLine(start, length);
      if constexpr (kMeasure) shape->Extend(start, length);
      ConsumeLineEnd(pos);
      return true;
    }
    if (end_ - begin_ > kMaxLine) {
      // The line goes on past what the buffer holds: its head is kept, and
      // the rest is read through, keeping its tail where asked.
      const char* const start = data_ + begin_;
      std::memcpy(long_line_, start, kMaxLine);
      if constexpr (kMeasure) shape->Extend(start, end_ - begin_);
      const bool tails = long_lines_ == LongLines::kHeadAndTail;
      if (tails) {
        tail_.Clear();
        tail_.Append(start + kMaxLine, end_ - begin_ - kMaxLine);
      }
      begin_ = end_;
      SkipRestOfLine(kMeasure ? shape : nullptr);
      *line = tails ? HeadAndTail() : std::string_view(long_line_, kMaxLine);
      return true;
    }
    if (!Fill()) {
      if (skip_lf_ && begin_ < end_) continue;
      if (begin_ == end_) return false;
      // The last line has no line end.
      *line = std::string_view(data_ + begin_, end_ - begin_);
      if constexpr (kMeasure) shape->Extend(data_ + begin_, end_ - begin_);
      begin_ = end_;
      return true;
    }
  }
}

void LineReader::Hold(std::string_view line, const Shape& shape) {
  if (!line.empty()) std::memcpy(held_[heldSlot_], line.data(), line.size());
  heldSize_ = line.size();
  if (long_lines_ == LongLines::kHeadAndTail && shape.length > kMaxHeadAndTail &&
      shape.contentEnd > kMaxLine) {
    // Without its trailing Ctrl-Z run the line may still be too long to keep
    // whole: its head, then the tail that run leaves, which tail_ kept.
    const std::string_view content = tail_.content();
    std::memcpy(heldEnd_, line.data(), kMaxLine);
    std::memcpy(heldEnd_ + kMaxLine, content.data(), content.size());
    heldEndSize_ = kMaxLine + content.size();
  } else {
    heldEndSize_ = static_cast<size_t>(std::min<uint64_t>(line.size(), shape.contentEnd));
    if (heldEndSize_ > 0) std::memcpy(heldEnd_, line.data(), heldEndSize_);
  }
  heldEmptyLines_ = 0;
  holding_ = true;
}

#if defined(__x86_64__) && defined(__GNUC__)
#define LUMATRAK_AVX2 1
// The AVX2 code runs only where the processor has it; the rest of the
// program is built for any x86-64.
__attribute__((target("avx2"))) LineReader::BlockEnds LineReader::ScanBlockAvx2(const char* p,
                                                                                uint64_t* crCarry) {
  const __m256i crs = _mm256_set1_epi8('\r');
  const __m256i lfs = _mm256_set1_epi8('\n');
  const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
  const uint64_t cr =
      uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(a, crs)))} |
      uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(b, crs)))} << 32;
  const uint64_t lf =
      uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(a, lfs)))} |
      uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(b, lfs)))} << 32;
  return Ends(p, cr, lf, crCarry);
}

__attribute__((target("avx2"), flatten)) size_t LineReader::SkipLinesAvx2(size_t offset,
                                                                          uint64_t word) {
  return SkipLines<ScanBlockAvx2>(offset, word);
}
#else
#define LUMATRAK_AVX2 0
#endif

namespace {
// Asked during static initialisation: the processor's description is read first.
const bool kHasAvx2 = [] {
#if LUMATRAK_AVX2
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0;
#else
  return false;
#endif
}();
std::atomic<bool> wide{kHasAvx2};
}  // namespace

void LineReader::UseWideComparisons(bool on) { wide = on && kHasAvx2; }
bool LineReader::UsesWideComparisons() { return wide.load(std::memory_order_relaxed); }

// A rerun spends most of its time here: the wider comparisons pass stored
// days a fifth to a third faster.
size_t LineReader::SkipLinesWith(size_t offset, uint64_t word) {
#if LUMATRAK_AVX2
  if (UsesWideComparisons()) return SkipLinesAvx2(offset, word);
#endif
  return SkipLines<ScanBlock>(offset, word);
}

template <LineReader::BlockEnds (*Scan)(const char*, uint64_t*)>
__attribute__((always_inline)) inline size_t LineReader::SkipLines(size_t offset, uint64_t word) {
  skippedFrom_ = skippedTo_ = begin_;
  if (releasing_ || holding_) return 0;
  // The state in locals, so that each line costs a few instructions.
  const char* const buffer = data_;
  const size_t bytesUpTo = offset + sizeof word;
  const size_t end = end_;
  size_t begin = begin_;
  size_t scan = scan_;
  size_t base = maskBase_;
  uint64_t mask = mask_;
  uint64_t crlf = crlf_;
  uint64_t carry = crCarry_;
  size_t skipped = 0;
  while (begin + bytesUpTo <= end) {
    uint64_t bytes;
    std::memcpy(&bytes, buffer + begin + offset, sizeof bytes);
    if (bytes != word) break;
    while (mask == 0 && scan + kBlock + 1 <= end) {
      const BlockEnds block = Scan(buffer + scan, &carry);
      mask = block.ends;
      crlf = block.crlf;
      base = scan;
      scan += kBlock;
    }
    if (mask == 0) break;
    const auto bit = static_cast<unsigned>(__builtin_ctzll(mask));
    const size_t pos = base + bit;
    // A shorter line holds a line end among those bytes; one ending in
    // Ctrl-Z is left to ReadLine's rule.
    if (pos - begin < bytesUpTo || buffer[pos - 1] == kCtrlZ) break;
    mask &= mask - 1;
    begin = pos + 1 + ((crlf >> bit) & 1);
    ++skipped;
  }
  skippedTo_ = begin;
  begin_ = begin;
  scan_ = scan;
  maskBase_ = base;
  mask_ = mask;
  crlf_ = crlf;
  crCarry_ = carry;
  return skipped;
}

bool LineReader::SortMaskedLine(size_t pos, std::string_view* line) {
  const char* const start = data_ + begin_;
  const size_t length = pos - begin_;
  Shape shape;
  shape.Extend(start, length);
  const std::string_view raw =
      length <= kMaxLine ? std::string_view(start, length) : LongLine(start, length);
  ConsumeLineEnd(pos);
  return Sort(raw, shape, line);
}

bool LineReader::ReadLineSlowly(std::string_view* line) {
  const bool got = ReadLineAsBefore(line);
  ResetMask();
  return got;
}

bool LineReader::ReadLineAsBefore(std::string_view* line) {
  if (ctrl_z_ == CtrlZ::kEndsText) return ReadRawLine<false>(line, nullptr);
  for (;;) {
    if (releasing_ && TakeReleased(line)) return true;
    Shape shape;
    std::string_view raw;
    if (!ReadRawLine<true>(&raw, &shape)) {
      if (!holding_ || heldEndSize_ == 0) return false;
      // Only Ctrl-Z bytes and line ends follow: they end the text.
      holding_ = false;
      *line = std::string_view(heldEnd_, heldEndSize_);
      return true;
    }
    // Nearly every line: it has text and does not end in Ctrl-Z.
    if (!holding_ && shape.length > 0 && shape.contentEnd == shape.length) {
      *line = raw;
      return true;
    }
    if (Sort(raw, shape, line)) return true;
  }
}

bool LineReader::TakeReleased(std::string_view* line) {
  if (releasingHeld_) {
    releasingHeld_ = false;
    *line = std::string_view(held_[releasedSlot_], releasedSize_);
    return true;
  }
  if (releasedEmptyLines_ > 0) {
    --releasedEmptyLines_;
    *line = std::string_view();
    return true;
  }
  releasing_ = false;
  if (releasingLine_) {
    releasingLine_ = false;
    *line = releasedLine_;
    return true;
  }
  return false;
}

bool LineReader::Sort(std::string_view raw, const Shape& shape, std::string_view* line) {
  if (shape.length == 0) {
    if (holding_) {
      ++heldEmptyLines_;
      return false;
    }
    *line = raw;
    return true;
  }
  if (shape.contentEnd == 0) {
    // Ctrl-Z bytes only: no line to give out, but they may end the text.
    if (!holding_) Hold(std::string_view(), shape);
    return false;
  }
  const bool endsInCtrlZ = shape.contentEnd < shape.length;
  if (holding_) {
    // The text goes on: the held line and the empty lines after it were
    // ordinary lines. The line just read follows them, or is held in turn.
    releasing_ = true;
    releasingHeld_ = heldSize_ > 0;
    releasedSlot_ = heldSlot_;
    releasedSize_ = heldSize_;
    releasedEmptyLines_ = heldEmptyLines_;
    holding_ = false;
    if (endsInCtrlZ) {
      heldSlot_ ^= 1;
      Hold(raw, shape);
    } else {
      releasedLine_ = raw;
      releasingLine_ = true;
    }
    return false;
  }
  if (endsInCtrlZ) {
    Hold(raw, shape);
    return false;
  }
  *line = raw;
  return true;
}

}  // namespace lumatrak
