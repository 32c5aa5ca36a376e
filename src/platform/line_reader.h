#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "platform/file_system.h"
#include "platform/line_tail.h"
#include "platform/read_ahead.h"

namespace lumatrak {

// Where a Ctrl-Z ends the text.
enum class CtrlZ {
  // The first Ctrl-Z ends the text: settings and address lists, as DOS
  // editors leave one at the end.
  kEndsText,
  // A Ctrl-Z ends the text only when nothing but Ctrl-Z, CR and LF follows
  // it; elsewhere it is a character of its line. A remote system names
  // itself in the mailer's log, and one Ctrl-Z there must not hide every
  // later day. Lines of Ctrl-Z bytes only are dropped: they carry no date.
  kEndsTextOnlyAtTheEnd,
};

// How the file is read.
enum class Reading {
  kInTurn,  // by the reader itself, when it runs out of bytes
  // Ahead, on a thread of its own (see ReadAhead), the lines found where
  // that thread put them: for a large file that nothing else reads or
  // writes meanwhile, and not for standard input, which a terminal or a
  // pipe can keep waiting.
  kAhead,
};

// What is kept of a line longer than LineReader::kMaxLine bytes.
enum class LongLines {
  // Its first kMaxLine bytes: all that counts of a setting, a list or a
  // classic log's line.
  kHead,
  // Its first kMaxLine bytes and its last kMaxTail: binkd ends a line with
  // a transfer's figures, after a file name of the remote's choosing.
  kHeadAndTail,
};

// Reads a DOS or Unix text file one line at a time, so that a log of
// gigabytes streams at close to the speed of reading it: reads fill a
// buffer that stays in the processor's cache, whose line ends are found 64
// bytes at a time as a bit mask, and a line of the usual kind is given out
// from the mask without a function call.
// A line ends at CR (an LF right after it belongs to that line end) or at a
// lone LF; Ctrl-Z ends the text as `ctrl_z` says; of a line longer than
// kMaxLine bytes only what `long_lines` says is kept, in memory of a fixed
// size however long the line; a last line without an end counts.
class LineReader {
 public:
  static constexpr size_t kMaxLine = 255;
  static constexpr size_t kMaxTail = LineTail::kSize;
  // The longest line given out: LongLines::kHeadAndTail gives a line of up
  // to this many bytes whole, and a longer one as its first kMaxLine bytes
  // followed by its last kMaxTail.
  static constexpr size_t kMaxHeadAndTail = kMaxLine + kMaxTail;
  static constexpr size_t kDefaultBuffer = size_t{256} << 10;

  // The buffer starts small and grows, up to buffer_size, while reads fill it:
  // large reads for a large log, little memory for a small list file. Read
  // ahead, the file is read in chunks of buffer_size bytes.
  explicit LineReader(File& file, size_t buffer_size = kDefaultBuffer,
                      CtrlZ ctrl_z = CtrlZ::kEndsText, Reading reading = Reading::kInTurn,
                      LongLines long_lines = LongLines::kHead);

  // Sets *line to the next line (valid until the next call) and returns true,
  // or returns false at the end of the text. Read errors throw FatalIoError.
  // Always inline: a call for each line of a log costs more than the line.
  __attribute__((always_inline)) bool ReadLine(std::string_view* line) {
    if (!releasing_ && (mask_ != 0 || NextBlocks())) {
      const auto bit = static_cast<unsigned>(__builtin_ctzll(mask_));
      const size_t pos = maskBase_ + bit;
      const char* const start = data_ + begin_;
      const size_t length = pos - begin_;
      // Nearly every line: a Ctrl-Z does not end it, or does not matter.
      if (ctrl_z_ == CtrlZ::kEndsText ||
          (!holding_ && (length == 0 || start[length - 1] != kCtrlZByte))) {
        mask_ &= mask_ - 1;
        *line = length <= kMaxLine ? std::string_view(start, length) : LongLine(start, length);
        begin_ = pos + 1 + ((crlf_ >> bit) & 1);
        return true;
      }
      mask_ &= mask_ - 1;
      if (SortMaskedLine(pos, line)) return true;
    }
    return ReadLineSlowly(line);
  }

  // Reads on past the lines that hold the 8 bytes of `word` at `offset`
  // and do not end in Ctrl-Z, as ReadLine would give them out, and returns
  // how many it passed; it stops before the first other line, or wherever
  // ReadLine has more to do than find the line's end (a refill, a held
  // line). For a reader that would only look at those bytes and pass the
  // line over: the lines of a day already stored.
  size_t SkipLinesWith(size_t offset, uint64_t word);
  // The bytes of the lines the last SkipLinesWith passed, line ends and
  // all; valid until the next call that reads.
  std::string_view skipped() const {
    if (skippedTo_ == skippedFrom_) return {};
    return std::string_view(data_ + skippedFrom_, skippedTo_ - skippedFrom_);
  }

  // Whether SkipLinesWith compares 32 bytes at a time: on by default where
  // the processor can; off, it takes the loop every processor runs (tests
  // check both).
  static void UseWideComparisons(bool on);
  static bool UsesWideComparisons();

 private:
  static constexpr char kCtrlZByte = 0x1A;

  // The whole line behind a kept line, for the Ctrl-Z rule of logs.
  struct Shape {
    uint64_t length = 0;      // bytes of the whole line
    uint64_t contentEnd = 0;  // end of the line without its trailing Ctrl-Z bytes

    // Takes in the next n bytes of the line.
    void Extend(const char* bytes, size_t n) {
      if (n > 0 && bytes[n - 1] != '\x1A') {
        length += n;
        contentEnd = length;
      } else {
        ExtendEndingInCtrlZ(bytes, n);
      }
    }
    void ExtendEndingInCtrlZ(const char* bytes, size_t n);
  };

  // The line ends of 64 bytes (CR, and LF but after a CR), and those of
  // them that are a CR with an LF after it.
  struct BlockEnds {
    uint64_t ends;
    uint64_t crlf;
  };
#ifdef __SSE2__
  // The top bits of the bytes of four comparisons, as one 64-bit mask.
  static uint64_t Bits(__m128i a, __m128i b, __m128i c, __m128i d) {
    // Each mask has 16 bits: as unsigned 32-bit values they need no masking.
    return uint64_t{static_cast<uint32_t>(_mm_movemask_epi8(a))} |
           uint64_t{static_cast<uint32_t>(_mm_movemask_epi8(b))} << 16 |
           uint64_t{static_cast<uint32_t>(_mm_movemask_epi8(c))} << 32 |
           uint64_t{static_cast<uint32_t>(_mm_movemask_epi8(d))} << 48;
  }
#endif
  // The line ends of the 64 bytes at p, which the byte p[64] follows;
  // *crCarry says whether the byte before them is a CR, and learns whether
  // their last one is.
  static BlockEnds ScanBlock(const char* p, uint64_t* crCarry) {
    uint64_t cr = 0;
    uint64_t lf = 0;
#ifdef __SSE2__
    const __m128i crs = _mm_set1_epi8('\r');
    const __m128i lfs = _mm_set1_epi8('\n');
    // Written out four times: the compiler keeps it all in registers.
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32));
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 48));
    cr = Bits(_mm_cmpeq_epi8(a, crs), _mm_cmpeq_epi8(b, crs), _mm_cmpeq_epi8(c, crs),
              _mm_cmpeq_epi8(d, crs));
    lf = Bits(_mm_cmpeq_epi8(a, lfs), _mm_cmpeq_epi8(b, lfs), _mm_cmpeq_epi8(c, lfs),
              _mm_cmpeq_epi8(d, lfs));
#else
    for (size_t i = 0; i < kBlock; ++i) {
      cr |= uint64_t{p[i] == '\r'} << i;
      lf |= uint64_t{p[i] == '\n'} << i;
    }
#endif
    return Ends(p, cr, lf, crCarry);
  }
  // The same with 32-byte comparisons, where the processor has them.
  static BlockEnds ScanBlockAvx2(const char* p, uint64_t* crCarry);
  // The line ends of the block at p from its CR and LF bits.
  static BlockEnds Ends(const char* p, uint64_t cr, uint64_t lf, uint64_t* crCarry) {
    // An LF right after a CR belongs to that CR's line end.
    const uint64_t ends = cr | (lf & ~((cr << 1) | *crCarry));
    const uint64_t lfAfter = lf >> 1 | uint64_t{p[kBlock] == '\n'} << (kBlock - 1);
    *crCarry = cr >> (kBlock - 1);
    return {ends, cr & lfAfter};
  }
  // SkipLinesWith's loop, its blocks scanned by Scan; built once for any
  // processor and once for those with 32-byte comparisons.
  template <BlockEnds (*Scan)(const char*, uint64_t*)>
  size_t SkipLines(size_t offset, uint64_t word);
  size_t SkipLinesAvx2(size_t offset, uint64_t word);
  // Scans on to the next block of 64 bytes that holds a line end, while
  // whole blocks (and the byte after them, for an LF after a CR) are in the
  // buffer. False when the rest is left to the slow path.
  bool NextBlocks() {
    do {
      if (scan_ + kBlock + 1 > end_) return false;
      const BlockEnds block = ScanBlock(data_ + scan_, &crCarry_);
      mask_ = block.ends;
      crlf_ = block.crlf;
      maskBase_ = scan_;
      scan_ += kBlock;
    } while (mask_ == 0);
    return true;
  }
  // Restarts the masks at begin_, after the slow path moved it.
  void ResetMask() {
    scan_ = begin_;
    mask_ = 0;
    crCarry_ = 0;
  }
  // What is kept of a line of more than kMaxLine bytes at `start`, whole in
  // the buffer.
  std::string_view LongLine(const char* start, size_t length);
  // The head in long_line_ followed by tail_: a line too long to keep whole.
  std::string_view HeadAndTail();
  // A whole line in the buffer, up to `pos`, that ends in Ctrl-Z or comes
  // while one is held: consumed, and sorted as ReadLine would.
  bool SortMaskedLine(size_t pos, std::string_view* line);
  // ReadLine for everything the masks leave: the end of the buffer, refills,
  // released lines.
  bool ReadLineSlowly(std::string_view* line);
  // Line by line with FindLineEnd, the Ctrl-Z rule and refills.
  bool ReadLineAsBefore(std::string_view* line);

  // The next line as the file has it; false at the end of the text. With
  // kMeasure, *shape learns the whole line behind it.
  template <bool kMeasure>
  bool ReadRawLine(std::string_view* line, Shape* shape);
  // Appends more of the file to the buffer; false when nothing more comes.
  bool Fill();
  // Fill's work when reading ahead: the next chunk, with the unfinished
  // line put before it.
  bool TakeChunk();
  // Ends the text at the first Ctrl-Z of the `got` bytes from end_, for
  // kEndsText; returns whether one was there.
  bool EndAtCtrlZ(size_t got);
  // Position of the first CR or LF at or after begin_, or end_ when there is none yet.
  size_t FindLineEnd() const;
  // Skips the rest of an over-long line, up to and including its line end,
  // extending *shape over what it skips and, for kHeadAndTail, tail_.
  void SkipRestOfLine(Shape* shape);
  // Consumes the line end at `pos` (CR, LF or CR LF).
  void ConsumeLineEnd(size_t pos);
  // Copies a line ending in Ctrl-Z aside until it is known whether the
  // Ctrl-Z bytes end the text.
  void Hold(std::string_view line, const Shape& shape);
  // Gives out the next released line; false when none is left.
  bool TakeReleased(std::string_view* line);
  // Takes a line that is empty, ends in Ctrl-Z or comes while one is held:
  // sets *line and returns true when it is to be given out now.
  bool Sort(std::string_view raw, const Shape& shape, std::string_view* line);

  File& file_;
  CtrlZ ctrl_z_;
  LongLines long_lines_;
  size_t max_capacity_;
  size_t capacity_;
  bool filled_ = false;  // the last read filled the buffer
  std::unique_ptr<char[]> buffer_;
  // Read ahead, the chunks; data_ is the buffer or the chunk in use, with the
  // unfinished line of the chunk before in front of it.
  static constexpr int kChunks = 4;
  std::unique_ptr<ReadAhead> readAhead_;
  char* data_;
  size_t begin_ = 0;
  size_t end_ = 0;
  bool at_end_of_text_ = false;  // end of file or Ctrl-Z reached; nothing more to read
  // The masks: the line ends in 64 bytes from maskBase_ not yet given out,
  // and which of those bytes are a CR with an LF after it; scan_ is where
  // the next 64 start; crCarry_ whether the byte before them is a CR.
  static constexpr size_t kBlock = 64;
  uint64_t mask_ = 0;
  uint64_t crlf_ = 0;
  size_t maskBase_ = 0;
  size_t scan_ = 0;
  uint64_t crCarry_ = 0;
  size_t skippedFrom_ = 0;
  size_t skippedTo_ = 0;
  bool skip_lf_ = false;  // the last line ended with CR at the buffer's end
  // A line too long to give out from the buffer, and for kHeadAndTail the
  // tail of the last such line.
  char long_line_[kMaxHeadAndTail];
  LineTail tail_;

  // kEndsTextOnlyAtTheEnd: a line ending in Ctrl-Z (or a line of Ctrl-Z
  // bytes only, which holds nothing to give out) is held, with the empty
  // lines after it, until a line with other bytes shows that the text goes
  // on (all are then given out whole) or the file ends (the held line is
  // given out without its trailing Ctrl-Z bytes, the empty lines not at all).
  char held_[2][kMaxHeadAndTail];
  int heldSlot_ = 0;
  bool holding_ = false;
  size_t heldSize_ = 0;
  // The held line as given out should the text end after it: without its
  // trailing Ctrl-Z run.
  char heldEnd_[kMaxHeadAndTail];
  size_t heldEndSize_ = 0;
  uint64_t heldEmptyLines_ = 0;
  // Lines released, to give out in this order before anything more is read.
  bool releasing_ = false;  // any of the three below
  bool releasingHeld_ = false;
  int releasedSlot_ = 0;
  size_t releasedSize_ = 0;
  uint64_t releasedEmptyLines_ = 0;
  bool releasingLine_ = false;
  std::string_view releasedLine_;
};

}  // namespace lumatrak
