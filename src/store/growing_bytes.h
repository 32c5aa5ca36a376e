#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace lumatrak {

// Allocates as std::allocator does, but a vector grown with it leaves its
// new elements uninitialised unless given a value: encoded records are
// written over the bytes at once, and zeroing them first cost a third as
// much again.
template <typename T>
struct UninitialisedAllocator : std::allocator<T> {
  template <typename U>
  struct rebind {
    using other = UninitialisedAllocator<U>;
  };
  UninitialisedAllocator() = default;
  template <typename U>
  explicit UninitialisedAllocator(const UninitialisedAllocator<U>& /*other*/) {}

  template <typename U>
  void construct(U* at) {
    ::new (static_cast<void*>(at)) U;
  }
  template <typename U, typename... Args>
  void construct(U* at, Args&&... args) {
    ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
  }
};

// Bytes to be written over as soon as the vector grows by them.
using GrowingBytes = std::vector<uint8_t, UninitialisedAllocator<uint8_t>>;

}  // namespace lumatrak
