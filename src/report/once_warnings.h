#pragma once

#include <mutex>
#include <ostream>
#include <set>
#include <string>

namespace lumatrak {

// Each warning once a run, though a long walk is made by two threads that
// may both meet the same damaged file.
class OnceWarnings {
 public:
  explicit OnceWarnings(std::ostream& err) : err_(err) {}
  void operator()(const std::string& line) {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (said_.insert(line).second) err_ << "lumatrak: " << line << '\n' << std::flush;
  }

 private:
  std::ostream& err_;
  std::mutex mutex_;
  std::set<std::string> said_;
};

}  // namespace lumatrak
