// The command line: what each option sets, the environment beneath the options, and the
// built program's answers to --help, --version and to a command line it cannot use.
#include "core/command_line.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "config/settings.h"
#include "fake_machine.h"
#include "platform/pc/machine_setup.h"

namespace {

CommandLineOptions Parsed(std::vector<const char*> args, std::string* error = nullptr) {
  args.insert(args.begin(), "telvara");
  CommandLineOptions options;
  std::string message;
  EXPECT_TRUE(ParseCommandLine(int(args.size()), args.data(), options, message)) << message;
  if (error) *error = message;
  return options;
}

TEST(CommandLine, EachOptionInEachSpelling) {
  const struct {
    std::vector<const char*> args;
    std::string CommandLineOptions::*field;
    const char* value;
  } cases[] = {
      {{"-d", "/dev/ttyUSB0"}, &CommandLineOptions::device, "/dev/ttyUSB0"},
      {{"-d/dev/ttyUSB0"}, &CommandLineOptions::device, "/dev/ttyUSB0"},
      {{"--device", "/dev/ttyUSB1"}, &CommandLineOptions::device, "/dev/ttyUSB1"},
      {{"--device=/dev/ttyUSB2"}, &CommandLineOptions::device, "/dev/ttyUSB2"},
      {{"--dev", "/dev/ttyACM0"}, &CommandLineOptions::device, "/dev/ttyACM0"},
      {{"-d", "a", "-d", "b"}, &CommandLineOptions::device, "b"},
      {{"--speaker", "none"}, &CommandLineOptions::speaker, "none"},
      {{"--speaker=alsa"}, &CommandLineOptions::speaker, "alsa"},
      {{"--flow", "none"}, &CommandLineOptions::flow, "none"},
      {{"--flow=rtscts"}, &CommandLineOptions::flow, "rtscts"},
      {{"--speaker", "wav:/tmp/alerts.wav"}, &CommandLineOptions::speaker, "wav:/tmp/alerts.wav"},
      {{"--lpt1", "|lp -d office"}, &CommandLineOptions::lpt1, "|lp -d office"},
      {{"--lpt1=/tmp/print.txt"}, &CommandLineOptions::lpt1, "/tmp/print.txt"},
      {{"--rig", "1035:/dev/ttyUSB1"}, &CommandLineOptions::rig, "1035:/dev/ttyUSB1"},
      {{"--rig=2:localhost:4532"}, &CommandLineOptions::rig, "2:localhost:4532"},
      {{"-C", "/home/dl1ab/radio"}, &CommandLineOptions::directory, "/home/dl1ab/radio"},
      {{"--directory", "radio", "--"}, &CommandLineOptions::directory, "radio"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.front());
    EXPECT_EQ(Parsed(c.args).*c.field, c.value);
  }
  const CommandLineOptions ports =
      Parsed({"--com1", "/dev/a", "--com2=/dev/b", "--com3", "/dev/c", "--com4=/dev/d"});
  EXPECT_EQ(ports.comDevice,
            (std::array<std::string, 5>{"", "/dev/a", "/dev/b", "/dev/c", "/dev/d"}));
  EXPECT_TRUE(Parsed({"-h"}).help);
  EXPECT_TRUE(Parsed({"--help"}).help);
  EXPECT_TRUE(Parsed({"-V"}).version);
  EXPECT_TRUE(Parsed({"--version"}).version);
  const CommandLineOptions cluster = Parsed({"-hVd/dev/x"});
  EXPECT_TRUE(cluster.help && cluster.version);
  EXPECT_EQ(cluster.device, "/dev/x");
}

TEST(CommandLine, UnusableCommandLinesAreOneLineErrors) {
  const struct {
    std::vector<const char*> args;
    const char* error;
  } cases[] = {
      {{"--bogus"}, "unrecognized option '--bogus'"},
      {{"-x"}, "invalid option -- 'x'"},
      {{"-d"}, "option requires an argument -- 'd'"},
      {{"--device"}, "option '--device' requires an argument"},
      {{"--device="}, "option '--device' wants a value that is not empty"},
      {{"--com", "/dev/a"}, "option '--com' is ambiguous"},
      {{"--com5", "/dev/a"}, "unrecognized option '--com5'"},
      {{"--help=yes"}, "option '--help' doesn't allow an argument"},
      {{"--speaker", "loud"}, "option '--speaker' wants none, alsa or wav:FILE, not 'loud'"},
      {{"--speaker", "wav:"}, "option '--speaker' wants none, alsa or wav:FILE, not 'wav:'"},
      {{"--rig", "1035"}, "option '--rig' wants MODEL:DEVICE, not '1035'"},
      {{"--rig", "ft817:/dev/ttyUSB1"}, "option '--rig' wants MODEL:DEVICE, not 'ft817:/dev/ttyUSB1'"},
      {{"--rig", "2:"}, "option '--rig' wants MODEL:DEVICE, not '2:'"},
      {{"--flow", "xon"}, "option '--flow' wants none or rtscts, not 'xon'"},
      {{"/dev/ttyUSB0"}, "unexpected argument '/dev/ttyUSB0'"},
      {{"--", "-d"}, "unexpected argument '-d'"},
      {{"-"}, "unexpected argument '-'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    std::vector<const char*> args = c.args;
    args.insert(args.begin(), "telvara");
    CommandLineOptions options;
    std::string error;
    EXPECT_FALSE(ParseCommandLine(int(args.size()), args.data(), options, error));
    EXPECT_EQ(error, c.error);
  }
}

class CommandLineSetup : public FakeMachineTest {
 protected:
  void TearDown() override {
    for (const char* name :
         {"TELVARA_COM1", "TELVARA_COM2", "TELVARA_FLOW", "TELVARA_SPEAKER", "TELVARA_LPT1",
          "TELVARA_RIG"}) {
      unsetenv(name);
    }
    FakeMachineTest::TearDown();
  }
  static int Apply(std::vector<const char*> args) {
    args.insert(args.begin(), "telvara");
    return ApplyCommandLine(int(args.size()), args.data());
  }
};

TEST_F(CommandLineSetup, OptionsWinOverTheEnvironmentWhichWinsOverTheDefaults) {
  setenv("TELVARA_COM1", "/dev/from-environment-1", 1);
  setenv("TELVARA_COM2", "/dev/from-environment-2", 1);
  setenv("TELVARA_SPEAKER", "alsa", 1);
  setenv("TELVARA_LPT1", "/dev/lp0", 1);
  setenv("TELVARA_RIG", "1035:/dev/ttyUSB1", 1);
  setenv("TELVARA_FLOW", "none", 1);
  EXPECT_FALSE(platform::CableHasHandshake()) << "a three-wire cable, as the environment says";
  ASSERT_EQ(Apply({"--com1", "/dev/from-option", "--speaker", "none", "--lpt1", "|lp", "--rig",
                   "2:localhost:4532", "--flow", "rtscts"}),
            -1);
  EXPECT_TRUE(platform::CableHasHandshake());
  EXPECT_EQ(platform::SetupValue("TELVARA_COM1"), "/dev/from-option");
  EXPECT_EQ(platform::SetupValue("TELVARA_COM2"), "/dev/from-environment-2");
  EXPECT_EQ(platform::SetupValue("TELVARA_COM3"), std::nullopt);
  EXPECT_EQ(platform::SetupValue("TELVARA_SPEAKER"), "none");
  EXPECT_EQ(platform::SetupValue("TELVARA_LPT1"), "|lp");
  EXPECT_EQ(platform::SetupValue("TELVARA_RIG"), "2:localhost:4532");
}

TEST_F(CommandLineSetup, DeviceGoesToTheConfiguredPortOverItsComOption) {
  ASSERT_EQ(Apply({"--com3", "/dev/com3-option", "-d", "/dev/ttyUSB0"}), -1);
  settings.comPort = 3;  // as the configuration file names it
  ApplyDeviceOption();
  EXPECT_EQ(platform::SetupValue("TELVARA_COM3"), "/dev/ttyUSB0");
  EXPECT_EQ(platform::SetupValue("TELVARA_COM1"), std::nullopt);
}

TEST_F(CommandLineSetup, TheStationFolderBecomesTheCurrentDirectory) {
  TempFolder outside;
  const std::filesystem::path station = outside.path() / "station";
  std::filesystem::create_directory(station);
  ASSERT_EQ(Apply({"-C", station.c_str()}), -1);
  EXPECT_EQ(std::filesystem::current_path(), station);
}

TEST_F(CommandLineSetup, PathsNamedAtTheStartStayInTheFolderOfTheCommand) {
  TempFolder start;
  const std::string here = std::filesystem::current_path().string();
  std::filesystem::create_directory("station");
  setenv("TELVARA_COM2", "pk232", 1);
  ASSERT_EQ(Apply({"-C", "station", "-d", "dev/tty", "--com1", "../sim/pk", "--com3", "/dev/ttyS2",
                   "--speaker", "wav:alerts.wav", "--lpt1", "printed.txt"}),
            -1);
  EXPECT_EQ(std::filesystem::current_path(), std::filesystem::path(here) / "station");
  EXPECT_EQ(platform::SetupValue("TELVARA_COM1"), here + "/../sim/pk");
  EXPECT_EQ(platform::SetupValue("TELVARA_COM2"), here + "/pk232");
  EXPECT_EQ(platform::SetupValue("TELVARA_COM3"), "/dev/ttyS2");
  EXPECT_EQ(platform::SetupValue("TELVARA_SPEAKER"), "wav:" + here + "/alerts.wav");
  EXPECT_EQ(platform::SetupValue("TELVARA_LPT1"), here + "/printed.txt");
  settings.comPort = 1;
  ApplyDeviceOption();
  EXPECT_EQ(platform::SetupValue("TELVARA_COM1"), here + "/dev/tty");
  ASSERT_EQ(Apply({"-C", "..", "--speaker", "none", "--lpt1", "|lp -d office"}), -1);
  EXPECT_EQ(platform::SetupValue("TELVARA_SPEAKER"), "none");
  EXPECT_EQ(platform::SetupValue("TELVARA_LPT1"), "|lp -d office");
}

struct Ending {
  int status;
  std::string out, err;
};

// The built program with these arguments, no terminal on its standard input.
Ending RunTelvara(const std::string& args) {
  TempFolder folder;
  const std::string command = std::string(TELVARA_BINARY) + " " + args + " </dev/null >out 2>err";
  const int status = std::system(command.c_str());
  auto text = [](const char* name) {
    std::ifstream in(name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  };
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text("out"), text("err")};
}

TEST(CommandLineProgram, UsageErrorsExitWithTwoAfterOneLineAndTheUsage) {
  for (const char* args : {"--bogus", "-d", "--speaker=loud", "/dev/ttyUSB0", "-V -x"}) {
    SCOPED_TRACE(args);
    const Ending run = RunTelvara(args);
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(run.out.empty());
    EXPECT_TRUE(run.err.starts_with("telvara: ")) << run.err;
    const size_t usage = run.err.find('\n') + 1;
    EXPECT_EQ(run.err.substr(usage, 24), "usage: telvara [OPTIONS]");
  }
}

TEST(CommandLineProgram, HelpAndVersionAnswerWithoutATerminal) {
  const Ending help = RunTelvara("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(help.out.starts_with("usage: telvara [OPTIONS]\n"));
  for (const char* named : {"TELVARA_COM1", "TELVARA_SPEAKER", "TELVARA_LPT1", "TELVARA_RIG",
                            "--rig", "TELVARA.LOG", "TELVARA.ADI", "TELVARA.CFG", "--directory"}) {
    EXPECT_NE(help.out.find(named), std::string::npos) << named;
  }
  const Ending version = RunTelvara("-V");
  EXPECT_EQ(version.status, 0);
  EXPECT_TRUE(version.out.starts_with("telvara 1.15 (build ")) << version.out;
  const Ending missing = RunTelvara("-C /nonexistent/station");
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err,
            "telvara: cannot enter the station folder /nonexistent/station: no such directory\n");
}

}  // namespace
