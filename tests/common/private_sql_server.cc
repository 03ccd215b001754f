/*
 * Runs functions of tools/mariadb.sh through bash to start and stop a test's own server. Start
 * sets running_ from the script's exit status, and Stop acts only while running_ is set, so the
 * destructor's Stop does nothing after a failed start.
 */
#include "common/private_sql_server.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

namespace morvento::testing {
namespace {

const std::string kScript = std::string(MORVENTO_SOURCE_DIR) + "/tools/mariadb.sh";

}  // namespace

int FreeLoopbackPort() {
  // sin_port stays zero, so bind lets the kernel choose a free loopback port, which getsockname
  // reads back; the socket is then closed so the server can bind that port.
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return 0;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  int port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    port = ntohs(address.sin_port);
  }
  ::close(fd);
  return port;
}

bool PrivateSqlServer::Start() {
  running_ = Shell("export MORVENTO_MYSQL_PORT=" + std::to_string(port_) + "; mariadb_start '" +
                   folder_ + "' >/dev/null");
  return running_;
}

void PrivateSqlServer::Stop() {
  if (!running_) return;
  Shell("export MORVENTO_MYSQL_DIR='" + folder_ + "' MORVENTO_MYSQL_SOCKET='" + folder_ +
        "/mysqld.sock'; mariadb_stop");
  running_ = false;
}

bool PrivateSqlServer::Shell(const std::string& commands) {
  // The script is sourced first so that mariadb_start and mariadb_stop exist in the same bash;
  // system answers 0 only when that shell exits 0.
  const std::string line = "bash -c \"source '" + kScript + "'; " + commands + "\"";
  return std::system(line.c_str()) == 0;
}

}  // namespace morvento::testing
