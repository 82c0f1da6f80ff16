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
        ProgressCase{"PresentPace",
                     51200,
                     {{512, 10000}, {512 + 79, 15000}, {512 + 2 * 79, 20000},
                      {512 + 3 * 79, 25000}, {512 + 4 * 79, 30000}, {512 + 5 * 79, 35000},
                      {512 + 6 * 79, 40000}, {512 + 7 * 79, 45000}, {512 + 8 * 79, 50000},
                      {512 + 9 * 79, 55000}, {512 + 10 * 79, 60000}, {512 + 11 * 79, 65000},
                      {512 + 12 * 79, 70000}, {512 + 13 * 79, 75000}, {512 + 14 * 79, 80000},
                      {512 + 15 * 79, 85000}, {512 + 16 * 79, 90000}},
                     512 + 16 * 79,
                     90000,
                     " TX 1776/51200 52:09"},
        ProgressCase{"AnHourOrMore", 51200, {{1000, 150000}}, 1000, 150000,
                     " TX 1000/51200 2:05:30"},
        ProgressCase{"AllTaken", 300, {{300, 20000}}, 300, 20000, " TX 300/300 0:00"},
        ProgressCase{"NothingTakenForLong", 51200, {{79, 1000}}, 158, 90000000,
                     " TX 158/51200 0:00"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
