// The rig's frequency in the ADIF record of a real contact in tmux against pk232sim:
// Hamlib's dummy rig behind rigctld, tuned by the test through rigctld's protocol, and a
// rig on a port that takes the connection and never answers.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <pty.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "adif_reader.h"
#include "config_lines.h"
#include "e2e_wait.h"
#include "sim_process.h"
#include "tmux_session.h"

namespace {

const std::string kTelvara = TELVARA_BINARY;

// A TCP socket on the loopback address, listening when backlog > 0; its port in port.
int LoopbackSocket(int& port, int backlog) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      (backlog > 0 && listen(fd, backlog) != 0) ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    close(fd);
    return -1;
  }
  port = ntohs(address.sin_port);
  return fd;
}

int ConnectLoopback(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(uint16_t(port));
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// rigctld with Hamlib's dummy rig (model 1) on a free loopback port.
class DummyRig {
 public:
  DummyRig() {
    const int probe = LoopbackSocket(port_, 0);
    close(probe);
    const std::string portText = std::to_string(port_);
    pid_ = fork();
    if (pid_ == 0) {
      execlp("rigctld", "rigctld", "-m", "1", "-T", "127.0.0.1", "-t", portText.c_str(),
             static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~DummyRig() {
    if (control_ >= 0) close(control_);
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  // Waits until rigctld takes connections.
  bool Listening() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
      if ((control_ = ConnectLoopback(port_)) >= 0) return true;
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) return false;  // rigctld missing or failed
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
  // A command of rigctld's protocol; its answer.
  std::string Command(const std::string& line) const {
    const std::string sent = line + "\n";
    if (write(control_, sent.data(), sent.size()) != ssize_t(sent.size())) return {};
    std::string answer;
    char c = 0;
    while (answer.find('\n') == std::string::npos && read(control_, &c, 1) == 1) answer += c;
    return answer;
  }
  int Port() const { return port_; }

 private:
  int port_ = 0;
  pid_t pid_ = -1;
  int control_ = -1;
};

// F5 to the stand-in's partner, connected, back in standby; the contact's ADIF file.
std::string HoldContact(SimProcess& sim, TmuxSession& tmux) {
  EXPECT_TRUE(tmux.WaitFor(StatusShows("   STB   "), 30000)) << sim.Received();
  tmux.SendKeys({"F5"});
  EXPECT_TRUE(tmux.WaitForText("Connect to:"));
  tmux.SendKeys({"-l", "dk5xy"});
  tmux.SendKeys({"Enter"});
  EXPECT_TRUE(tmux.WaitFor(StatusShows(" CONNECT "), 20000));
  EXPECT_TRUE(WaitFileHolds(sim.Dir() + "/TELVARA.LOG", "DK5XY     P  "));
  tmux.SendKeys({"F2"});
  EXPECT_TRUE(tmux.WaitFor(StatusShows("   STB   "), 20000));
  const std::string adi = sim.Dir() + "/TELVARA.ADI";
  EXPECT_TRUE(WaitFileHolds(adi, "<EOR>"));
  return FileText(adi);
}

std::string Telvara(const SimProcess& sim, const std::string& rig) {
  return "cd " + ShellQuote(sim.Dir()) + " && " + kTelvara + " -d " + ShellQuote(sim.LinkPath()) +
         " --speaker none --rig " + ShellQuote(rig);
}

TEST(RigEndToEnd, TheDummyRigsFrequencyIsTheRecordsFreqAndBand) {
  DummyRig rig;
  ASSERT_TRUE(rig.Listening()) << "rigctld (Debian's libhamlib-utils) did not start";
  ASSERT_EQ(rig.Command("F 14070000"), "RPRT 0\n");
  SimProcess sim({"--connect-delay", "500", "--line-interval", "200", "--over-delay", "200"});
  PutStationConfig(sim.Dir());
  TmuxSession tmux(Telvara(sim, "2:127.0.0.1:" + std::to_string(rig.Port())));
  const AdifFile adif = ParseAdif(HoldContact(sim, tmux));
  ASSERT_EQ(adif.records.size(), 1u);
  EXPECT_EQ(adif.records[0].at("CALL"), "DK5XY");
  EXPECT_EQ(adif.records[0].at("FREQ"), "14.070000");
  EXPECT_DOUBLE_EQ(std::stod(adif.records[0].at("FREQ")), 14.07);
  EXPECT_EQ(adif.records[0].at("BAND"), "20m");
}

// Rigs that never answer: rigctld's model on a port whose connection is taken (the
// kernel completes it into the backlog) and that sends nothing, and a Yaesu on a
// pseudo-terminal that nobody reads, whose Hamlib backend alone waits 2.5 s to give up.
TEST(RigEndToEnd, ARigThatNeverAnswersIsSaidAndTheContactLoggedWithoutFrequency) {
  int port = 0;
  const int silent = LoopbackSocket(port, 4);
  ASSERT_GE(silent, 0);
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  const std::string rigs[] = {"2:127.0.0.1:" + std::to_string(port),
                              "1035:" + std::string(ttyname(slave))};
  for (const std::string& rig : rigs) {
    SCOPED_TRACE(rig);
    SimProcess sim({"--connect-delay", "500", "--line-interval", "200", "--over-delay", "200"});
    PutStationConfig(sim.Dir());
  PutStationConfig(sim.Dir());
    TmuxSession tmux(Telvara(sim, rig));
    ASSERT_TRUE(tmux.WaitFor(StatusShows("   STB   "), 30000)) << sim.Received();
    tmux.SendKeys({"F5"});
    ASSERT_TRUE(tmux.WaitForText("Connect to:"));
    tmux.SendKeys({"-l", "dk5xy"});
    tmux.SendKeys({"Enter"});
    EXPECT_TRUE(
        tmux.WaitForText("NOTICE: the rig does not answer, no frequency in the log", 20000));
    // The partner ends the link: a key typed as the notice appears is dropped with the
    // keys that waited before it.
    sim.Control("disconnect");
    ASSERT_TRUE(tmux.WaitFor(StatusShows("   STB   "), 20000));
    const std::string adi = sim.Dir() + "/TELVARA.ADI";
    ASSERT_TRUE(WaitFileHolds(adi, "<EOR>"));
    const AdifFile adif = ParseAdif(FileText(adi));
    ASSERT_EQ(adif.records.size(), 1u);
    EXPECT_EQ(adif.records[0].at("CALL"), "DK5XY");
    EXPECT_EQ(adif.records[0].count("FREQ") + adif.records[0].count("BAND"), 0u);
  }
  close(master);
  close(slave);
  close(silent);
}

}  // namespace
