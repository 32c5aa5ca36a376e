#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace lumatrak {

// Whether `c` occurs in text[from, text.size()). Looks at 16 bytes at a
// time, the last 16 of the text again for its tail, so a short search costs
// no call and no byte-by-byte loop.
inline bool HasByteFrom(std::string_view text, size_t from, char c) {
  const size_t n = text.size();
  if (from >= n) return false;
#ifdef __SSE2__
  if (n >= 16) {
    const __m128i wanted = _mm_set1_epi8(c);
    const char* const base = text.data();
    size_t at = from;
    for (; at + 16 <= n; at += 16) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + at));
      if (_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, wanted)) != 0) return true;
    }
    if (at == n) return false;
    const __m128i last = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + n - 16));
    const auto hits = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(last, wanted)));
    // Drop the bytes before `at`, already looked at or before `from`.
    return (hits >> (at - (n - 16))) != 0;
  }
#endif
  return std::memchr(text.data() + from, c, n - from) != nullptr;
}

}  // namespace lumatrak
