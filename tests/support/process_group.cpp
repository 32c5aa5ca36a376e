/*
 * Starts a program as leader of its own process group and signals that group through the negative
 * pid. Stop signals, waits, kills what is left and, if need be, waits again; both waits go through
 * WaitForExit, which reaps the leader once and keeps its code for later calls. The destructor
 * takes the same path for a leader not yet reaped.
 */
#include "support/process_group.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

namespace lumatrak::testing {

ProcessGroup::ProcessGroup(const std::string& program, const std::vector<std::string>& args,
                           const RunOptions& options, const std::string& output_path) {
  RunOptions detached = options;
  detached.detach_terminal = true;  // setsid: the program leads a group of its own
  pid_ = StartBinary(program, args, detached, output_path, output_path + ".err");
}

ProcessGroup::~ProcessGroup() {
  if (!reaped_) Stop(SIGKILL, 5);
}

std::optional<int> ProcessGroup::WaitForExit(double seconds) {
  if (reaped_) return code_;
  int status = 0;
  const bool exited = WaitUntil(
      [&] {
        const pid_t got = waitpid(pid_, &status, WNOHANG);
        return got == pid_;
      },
      seconds);
  if (!exited) return std::nullopt;
  reaped_ = true;
  code_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return code_;
}

std::optional<int> ProcessGroup::Stop(int signal, double seconds) {
  if (!reaped_) kill(-pid_, signal);
  std::optional<int> code = WaitForExit(seconds);
  // The leader's children, if any outlive it, go with the group.
  kill(-pid_, SIGKILL);
  // A leader that outlasted the first wait has now been sent SIGKILL and must still be reaped, so
  // Stop can take up to twice the given seconds.
  if (!code) code = WaitForExit(seconds);
  return code;
}

int FreeLoopbackPort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) throw std::runtime_error("socket failed");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel choose; getsockname then reads the choice back into address.
  address.sin_port = 0;
  socklen_t length = sizeof address;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    close(fd);
    throw std::runtime_error("bind failed");
  }
  close(fd);
  return ntohs(address.sin_port);
}

}  // namespace lumatrak::testing
