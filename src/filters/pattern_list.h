#pragma once

#include <cstdint>
#include <set>

#include "filters/address_pattern.h"

namespace lumatrak {

// The patterns of one address list file, in address order, each pattern
// once, with the current entry: the one the latest accepted word produced,
// which gives the next word its defaults. A sorted tree carries the order,
// so inserting and matching never walk the list.
class PatternList {
 public:
  using Entries = std::set<AddressPattern>;
  using const_iterator = Entries::const_iterator;

  PatternList() = default;
  // A copy's current entry is its own element equal to the original's.
  PatternList(const PatternList& other);
  PatternList& operator=(const PatternList& other);
  // Moving keeps the elements, and with them the current entry.
  PatternList(PatternList&&) = default;
  PatternList& operator=(PatternList&&) = default;

  int64_t count() const { return static_cast<int64_t>(entries_.size()); }
  bool empty() const { return entries_.empty(); }
  // The current entry; nullptr while the list is empty.
  const AddressPattern* current() const { return current_; }

  const_iterator begin() const { return entries_.begin(); }
  const_iterator end() const { return entries_.end(); }
  // The first entry not below `pattern`, for range lookups.
  const_iterator lower_bound(const AddressPattern& pattern) const {
    return entries_.lower_bound(pattern);
  }
  bool contains(const AddressPattern& pattern) const { return entries_.contains(pattern); }

 private:
  friend void InsertPattern(PatternList& list, const AddressPattern& pattern);

  Entries entries_;
  const AddressPattern* current_ = nullptr;
};

// Puts the pattern in its place, or only makes the equal entry current when
// one is there already. Either way that entry becomes current.
void InsertPattern(PatternList& list, const AddressPattern& pattern);

// The n-th entry counted from 1 in address order: the first for n of 1 or
// less, the last for n above count(). Walks the list: for tests and rare use.
// Requires a non-empty list.
const AddressPattern& PatternAt(const PatternList& list, int64_t n);

}  // namespace lumatrak
