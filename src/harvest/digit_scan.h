#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace lumatrak {

// The value of the `count` (1 to 8) decimal digits that end just before
// `end`; the 8 bytes before `end` must be readable. Eight digits at once:
// pairs, then fours, then all, by multiplication.
inline uint32_t DigitsBefore(const char* end, size_t count) {
  uint64_t v;
  std::memcpy(&v, end - 8, sizeof v);
  // The bytes before the digits (the low ones) become zeros, that is
  // leading zeros.
  v &= ~uint64_t{0} << (8 * (8 - count));
  v = (v & 0x0F0F0F0F0F0F0F0Fu) * 2561 >> 8;
  v = (v & 0x00FF00FF00FF00FFu) * 6553601 >> 16;
  return static_cast<uint32_t>((v & 0x0000FFFF0000FFFFu) * 42949672960001u >> 32);
}

// How many of the 8 bytes at p, from the first, are decimal digits (0 to 8).
inline int LeadingDigits8(const char* p) {
  uint64_t word;
  std::memcpy(&word, p, sizeof word);
  const uint64_t x = word ^ 0x3030303030303030u;  // a digit becomes its value
  // A byte of x above 9 (its low seven bits plus 0x76 pass 0x7F, or its
  // top bit is set) is no digit; no byte carries into the next.
  const uint64_t stops =
      (((x & 0x7F7F7F7F7F7F7F7Fu) + 0x7676767676767676u) | x) & 0x8080808080808080u;
  return stops == 0 ? 8 : __builtin_ctzll(stops) / 8;
}

// Bit i set when p[i] is a decimal digit, for the 16 bytes at p.
inline uint32_t DigitMask16(const char* p) {
#ifdef __SSE2__
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i offsets = _mm_sub_epi8(bytes, _mm_set1_epi8('0'));
  // A digit is one whose offset from '0', unsigned, is at most 9.
  const __m128i digits = _mm_cmpeq_epi8(_mm_min_epu8(offsets, _mm_set1_epi8(9)), offsets);
  return static_cast<uint32_t>(_mm_movemask_epi8(digits));
#else
  uint32_t mask = 0;
  for (int i = 0; i < 16; ++i) mask |= uint32_t{p[i] >= '0' && p[i] <= '9'} << i;
  return mask;
#endif
}

// Bit i set when p[i] is `c`, for the 16 bytes at p.
inline uint32_t ByteMask16(const char* p, char c) {
#ifdef __SSE2__
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  return static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(c))));
#else
  uint32_t mask = 0;
  for (int i = 0; i < 16; ++i) mask |= uint32_t{p[i] == c} << i;
  return mask;
#endif
}

}  // namespace lumatrak
