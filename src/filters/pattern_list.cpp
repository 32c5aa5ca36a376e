#include "filters/pattern_list.h"

#include <iterator>

namespace lumatrak {

PatternList::PatternList(const PatternList& other) : entries_(other.entries_) {
  if (other.current_) current_ = &*entries_.find(*other.current_);
}

PatternList& PatternList::operator=(const PatternList& other) {
  if (this != &other) {
    entries_ = other.entries_;
    current_ = other.current_ ? &*entries_.find(*other.current_) : nullptr;
  }
  return *this;
}

void InsertPattern(PatternList& list, const AddressPattern& pattern) {
  // A set element never moves, so the pointer stays valid as the list grows.
  list.current_ = &*list.entries_.insert(pattern).first;
}

const AddressPattern& PatternAt(const PatternList& list, int64_t n) {
  if (n < 1) n = 1;
  if (n > list.count()) n = list.count();
  return *std::next(list.begin(), static_cast<std::ptrdiff_t>(n - 1));
}

}  // namespace lumatrak
