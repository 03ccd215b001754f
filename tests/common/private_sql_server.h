// A MariaDB server of one test alone (tools/mariadb.sh on a free loopback port, its own data
// folder), for tests that stop and start the server under a running program without
// disturbing the other tests of the run. Stopped on destruction, also when the test fails.
// POSIX only: it runs the shell script.
#ifndef MORVENTO_TESTS_COMMON_PRIVATE_SQL_SERVER_H_
#define MORVENTO_TESTS_COMMON_PRIVATE_SQL_SERVER_H_

#include <string>

namespace morvento::testing {

// A loopback TCP port nobody listens on right now; 0 when none could be had.
int FreeLoopbackPort();

class PrivateSqlServer {
 public:
  PrivateSqlServer(std::string folder, int port) : folder_(std::move(folder)), port_(port) {}
  ~PrivateSqlServer() { Stop(); }
  PrivateSqlServer(const PrivateSqlServer&) = delete;
  PrivateSqlServer& operator=(const PrivateSqlServer&) = delete;

  // Starts the server (creating its data folder the first time) and waits until it answers.
  bool Start();
  // Shuts the server down and waits until it has gone.
  void Stop();
  int port() const { return port_; }
  bool running() const { return running_; }

 private:
  bool Shell(const std::string& commands);

  std::string folder_;
  int port_;
  bool running_ = false;
};

}  // namespace morvento::testing

#endif  // MORVENTO_TESTS_COMMON_PRIVATE_SQL_SERVER_H_
