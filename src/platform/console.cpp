#include "platform/console.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace lumatrak {

TerminalConsole::TerminalConsole() : fd_(::open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC)) {}

TerminalConsole::~TerminalConsole() {
  if (fd_ >= 0) ::close(fd_);
}

void TerminalConsole::Put(std::string_view text) {
  while (fd_ >= 0 && !text.empty()) {
    const ssize_t put = ::write(fd_, text.data(), text.size());
    if (put < 0) {
      if (errno == EINTR) continue;
      return;  // the screen is not a file: a terminal that went away loses the report
    }
    text.remove_prefix(static_cast<size_t>(put));
  }
}

void TerminalConsole::Clear() { Put("\x1b[H\x1b[2J"); }

void TerminalConsole::WriteLine(std::string_view line) {
  std::string text(line);
  text += '\n';  // the terminal driver adds the carriage return
  Put(text);
}

}  // namespace lumatrak
