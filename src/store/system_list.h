#pragma once

#include <cstdint>
#include <iterator>
#include <map>
#include <string_view>

#include "store/node_address.h"
#include "store/real6.h"

namespace lumatrak {

// One remote system's traffic. Seconds are held in 64 bits so that a report
// over many years sums them exactly; a day's record stores them in 32 bits.
struct SystemTotals {
  NodeAddress address;
  Real6 bytesSent;
  Real6 bytesReceived;
  int64_t sendSeconds = 0;
  int64_t receiveSeconds = 0;
};

// The systems of a day (harvest) or of a date range (report), in address
// order, each address once, with the current system: the one found or
// inserted last. A sorted tree carries the order, so finding or inserting
// never walks the list.
class SystemList {
 public:
  using Elements = std::map<NodeAddress, SystemTotals>;

  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = SystemTotals;
    using difference_type = std::ptrdiff_t;
    using pointer = const SystemTotals*;
    using reference = const SystemTotals&;

    const_iterator() = default;
    explicit const_iterator(Elements::const_iterator it) : it_(it) {}
    reference operator*() const { return it_->second; }
    pointer operator->() const { return &it_->second; }
    const_iterator& operator++() {
      ++it_;
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator old = *this;
      ++it_;
      return old;
    }
    friend bool operator==(const const_iterator&, const const_iterator&) = default;

   private:
    Elements::const_iterator it_;
  };

  // The element of `address`, inserted with zero totals when absent; it
  // becomes current.
  SystemTotals& FindOrInsertSystem(const NodeAddress& address);

  // The n-th element counted from 1 at the head; n of 1 or less gives the
  // head. Walks the list: for tests and rare use. Requires count() >= 1.
  const SystemTotals& SystemAt(int64_t n) const;

  int64_t count() const { return static_cast<int64_t>(elements_.size()); }
  bool empty() const { return elements_.empty(); }
  // The current system, or nullptr when none is selected.
  SystemTotals* current() { return current_; }
  const SystemTotals* current() const { return current_; }
  const SystemTotals& head() const { return elements_.begin()->second; }
  const SystemTotals& tail() const { return std::prev(elements_.end())->second; }

  // Empties the list; no system is current afterwards.
  void Clear();

  const_iterator begin() const { return const_iterator(elements_.begin()); }
  const_iterator end() const { return const_iterator(elements_.end()); }

 private:
  Elements elements_;
  SystemTotals* current_ = nullptr;
};

// The harvest's address line: selects (inserting when new) the system the
// text names. A text that does not read changes nothing and returns false.
bool SelectSystem(SystemList& list, std::string_view text);

}  // namespace lumatrak
