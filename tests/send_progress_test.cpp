// The progress text of a file on its way: bytes sent of the total, and the time left
// at the pace of the last takings, counting down between them.
#include "files/send_progress.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Taking {
  uint64_t bytes, atMs;
};

struct ProgressCase {
  const char* name;
  uint64_t total;
  std::vector<Taking> takings;  // after the start at 0 ms
  uint64_t sent, nowMs;
  const char* text;
};

// 512 bytes in the first 10 s, then 79 every 5 s sixteen times.
std::vector<Taking> RushThenAir() {
  std::vector<Taking> takings{{512, 10000}};
  for (uint64_t i = 1; i <= 16; ++i) takings.push_back({512 + i * 79, 10000 + i * 5000});
  return takings;
}

void PrintTo(const ProgressCase& c, std::ostream* os) {
  *os << c.name;
}

class SendProgressTest : public ::testing::TestWithParam<ProgressCase> {};

TEST_P(SendProgressTest, ShowsBytesSentOfTheTotalAndTheTimeLeft) {
  const ProgressCase& c = GetParam();
  StartSendProgress(c.total, 0);
  for (const Taking& t : c.takings) NoteBytesTaken(t.bytes, t.atMs);
  NoteBytesSent(c.sent);
  EXPECT_EQ(std::string(SendProgressText(c.nowMs).view()), c.text);
}

// 51200 bytes in PACTOR: about 16 a second.
INSTANTIATE_TEST_SUITE_P(
    Points, SendProgressTest,
    ::testing::Values(
        ProgressCase{"NoPaceYet", 51200, {}, 79, 1000, " TX 79/51200 -:--"},
        ProgressCase{"FirstTaking", 51200, {{1600, 100000}}, 1679, 100000, " TX 1679/51200 51:40"},
        ProgressCase{"CountsDownBetweenTakings",
                     51200,
                     {{1600, 100000}},
                     1679,
                     110000,
                     " TX 1679/51200 51:30"},
        // The last sixteen takings give the pace: a first rush of 512 bytes in 10 s is
        // forgotten once the air's pace (79 bytes in 5 s) has held for sixteen chunks.
        ProgressCase{"PresentPace", 51200, RushThenAir(), 512 + 16 * 79, 90000,
                     " TX 1776/51200 52:09"},
        ProgressCase{
            "AnHourOrMore", 51200, {{1000, 150000}}, 1000, 150000, " TX 1000/51200 2:05:30"},
        ProgressCase{"AllTaken", 300, {{300, 20000}}, 300, 20000, " TX 300/300 0:00"},
        ProgressCase{
            "NothingTakenForLong", 51200, {{79, 1000}}, 158, 90000000, " TX 158/51200 0:00"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
