#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lumatrak {

// The screen: the user's terminal, never the standard output stream.
class Console {
 public:
  virtual ~Console() = default;
  virtual void Clear() = 0;
  virtual void WriteLine(std::string_view line) = 0;
};

// The controlling terminal (/dev/tty). Without one (cron, CI) every write is
// dropped silently, as is a write the terminal refuses.
class TerminalConsole : public Console {
 public:
  TerminalConsole();
  ~TerminalConsole() override;
  TerminalConsole(const TerminalConsole&) = delete;
  TerminalConsole& operator=(const TerminalConsole&) = delete;

  void Clear() override;
  void WriteLine(std::string_view line) override;

 private:
  void Put(std::string_view text);
  int fd_;
};

// Keeps what would have been shown, for tests.
class RecordingConsole : public Console {
 public:
  void Clear() override {
    ++clears;
    lines.clear();
  }
  void WriteLine(std::string_view line) override { lines.emplace_back(line); }

  int clears = 0;
  std::vector<std::string> lines;
};

}  // namespace lumatrak
