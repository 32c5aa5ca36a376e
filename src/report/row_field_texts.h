#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "store/node_address.h"
#include "text/date.h"

namespace lumatrak {

// The texts a row output makes once and copies into many rows: the day's
// date, made again when the date changes, and each system's address, made
// when the system is first met (by its number in the walk). Each is made
// as the output writes it, with its key, quotes or comma, and copied whole,
// all kSize bytes, since a fixed length copies quicker.
template <size_t kSize>
class RowFieldTexts {
 public:
  struct Text {
    char text[kSize];
    uint8_t size = 0;

    // Copies the text to `out`, kSize bytes; returns the end of what counts.
    char* PutTo(char* out) const {
      std::memcpy(out, text, kSize);
      return out + size;
    }
  };

  // The date's text; `make(char* to)` writes it and returns its end.
  template <typename Make>
  const Text& Date(const DateTriple& date, Make make) {
    if (date_.size == 0 || !(date == dateOf_)) {
      dateOf_ = date;
      date_.size = static_cast<uint8_t>(make(date_.text) - date_.text);
    }
    return date_;
  }

  // The text of system number `system`, made as Date's is.
  template <typename Make>
  const Text& Address(size_t system, Make make) {
    if (system >= addresses_.size()) addresses_.resize(system + 1);
    Text& address = addresses_[system];
    if (address.size == 0) address.size = static_cast<uint8_t>(make(address.text) - address.text);
    return address;
  }

 private:
  DateTriple dateOf_;
  Text date_;
  std::vector<Text> addresses_;
};

}  // namespace lumatrak
