#pragma once

#include <cstdint>

namespace lumatrak {

// Little-endian fixed-width numbers, byte by byte, so that stored files are
// the same on every host.
inline void EncodeFixed16(uint8_t* out, uint16_t value) {
  out[0] = static_cast<uint8_t>(value);
  out[1] = static_cast<uint8_t>(value >> 8);
}

inline void EncodeFixed32(uint8_t* out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
}

inline uint16_t DecodeFixed16(const uint8_t* in) {
  return static_cast<uint16_t>(in[0] | (in[1] << 8));
}

inline uint32_t DecodeFixed32(const uint8_t* in) {
  return static_cast<uint32_t>(in[0]) | (static_cast<uint32_t>(in[1]) << 8) |
         (static_cast<uint32_t>(in[2]) << 16) | (static_cast<uint32_t>(in[3]) << 24);
}

// Spelt out, so that the compiler makes it one load where the host allows.
inline uint64_t DecodeFixed64(const uint8_t* in) {
  return uint64_t{in[0]} | (uint64_t{in[1]} << 8) | (uint64_t{in[2]} << 16) |
         (uint64_t{in[3]} << 24) | (uint64_t{in[4]} << 32) | (uint64_t{in[5]} << 40) |
         (uint64_t{in[6]} << 48) | (uint64_t{in[7]} << 56);
}

}  // namespace lumatrak
