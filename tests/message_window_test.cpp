// The message line on row 25: its cells, its tones, and the wait that holds it.
#include "screen/message_window.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "base/scan_codes.h"
#include "config/settings.h"
#include "fake_machine.h"
#include "platform/pc/console.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/machine.h"
#include "platform/pc/speaker.h"
#include "screen/primitives.h"

namespace {

using platform::SpeakerEvent;

// A key that the operator presses at a given machine time.
class KeyAt : public platform::EventSource {
 public:
  KeyAt(uint64_t atMs, uint8_t key) : atMs_(atMs), key_(key) { platform::AddEventSource(this); }
  ~KeyAt() override { platform::RemoveEventSource(this); }
  std::optional<uint64_t> DueMs() const override {
    return pressed_ ? std::nullopt : std::optional<uint64_t>(atMs_);
  }
  void Service(short) override {
    platform::PushKey(key_);
    pressed_ = true;
  }

 private:
  uint64_t atMs_;
  uint8_t key_;
  bool pressed_ = false;
};

class MessageWindowTest : public FakeMachineTest {
 protected:
  void SetUp() override {
    FakeMachineTest::SetUp();
    settings.alertKind = 'n';
    PlaceCursor(12, 20);
  }
};

TEST_F(MessageWindowTest, TextIsCentredBetweenMarkersInTheErrorColour) {
  const std::string seventy(70, 't'), longer(75, 'u');
  const struct {
    std::string text, row;
  } cases[] = {
      {"Switch to  STB  first !",
       std::string(23, ' ') + "****  Switch to  STB  first !  ****" + std::string(22, ' ')},
      {"ABCD", std::string(33, ' ') + "****  ABCD  ****" + std::string(31, ' ')},
      {seventy, "****  " + seventy + "  **"},
      {longer, "****  " + longer.substr(0, 73) + "*"},
  };
  for (const auto& c : cases) {
    ShowMessage(c.text, 'y');
    EXPECT_EQ(RowText(25), c.row) << c.text;
    for (int col = 1; col <= 80; ++col) ASSERT_EQ(CellAt(col, 25).attr, colours.errorColour);
  }
  EXPECT_EQ(RowText(24), std::string(80, ' '));  // nothing scrolled
}

TEST_F(MessageWindowTest, LeavesCursorWindowAndAttributeAsDescribed) {
  screen.screenTop = 3;
  screen.screenRows = 22;
  ShowMessage("Note", 'n');
  EXPECT_EQ(CursorColumn(), 12);
  EXPECT_EQ(CursorRow(), 20);
  EXPECT_EQ(platform::console.windowLeft, 2);
  EXPECT_EQ(platform::console.windowTop, 3);
  EXPECT_EQ(platform::console.windowRight, 79);
  EXPECT_EQ(platform::console.windowBottom, 22);
  EXPECT_EQ(platform::console.textAttr, colours.errorColour);
}

TEST_F(MessageWindowTest, ThreeTonesThenTheDisplayTime) {
  settings.alertKind = 'm';
  settings.alertFrequency = 1000;
  settings.errorDisplayTime = 400;
  const uint64_t t0 = platform::NowMs();
  ShowMessage("ERROR", 'y');
  const std::vector<SpeakerEvent> expected = {{t0, 1000},    {t0 + 50, 0},     {t0 + 50, 500},
                                              {t0 + 100, 0}, {t0 + 100, 1000}, {t0 + 150, 0}};
  EXPECT_EQ(platform::SpeakerRecord(), expected);
  EXPECT_EQ(platform::NowMs(), t0 + 150 + 400);
}

TEST_F(MessageWindowTest, SilentWhenAlertsAreOffOrTheMessageIsSilent) {
  const struct {
    char alertKind, sound;
  } cases[] = {{'n', 'y'}, {'n', 'n'}, {'m', 'n'}, {'b', 'n'}};
  for (const auto& c : cases) {
    ResetMachine();
    settings.errorDisplayTime = 10;
    settings.alertKind = c.alertKind;
    const uint64_t t0 = platform::NowMs();
    ShowMessage("quiet", c.sound);
    EXPECT_TRUE(platform::SpeakerRecord().empty()) << c.alertKind << c.sound;
    EXPECT_EQ(platform::NowMs(), t0 + 10);
  }
}

TEST_F(MessageWindowTest, KeyEndsTheWaitAndIsDiscarded) {
  settings.errorDisplayTime = 1000;
  const uint64_t t0 = platform::NowMs();
  KeyAt key(t0 + 300, 'x');
  ShowMessage("press a key", 'n');
  EXPECT_EQ(platform::NowMs(), t0 + 300);
  EXPECT_FALSE(platform::KeyPressed());
}

// A message held for its display time is one wait, not one a millisecond.
TEST_F(MessageWindowTest, TheDisplayTimeIsOneWait) {
  settings.errorDisplayTime = 1000;
  const uint64_t t0 = platform::NowMs();
  const size_t waitsBefore = Waits();
  ShowMessage("held", 'n');
  EXPECT_EQ(platform::NowMs(), t0 + 1000);
  EXPECT_EQ(Waits() - waitsBefore, 1u);
}

TEST_F(MessageWindowTest, KeysTypedBeforeAreDiscardedAndDoNotShortenTheWait) {
  const struct { uint16_t displayTime; } cases[] = {{250}, {0}};
  for (const auto& c : cases) {
    ResetMachine();
    settings.errorDisplayTime = c.displayTime;
    TypeKeys("ab");
    TypeExtendedKey(key::kF1);
    const uint64_t t0 = platform::NowMs();
    ShowMessage("typed ahead", 'n');
    EXPECT_EQ(platform::NowMs(), t0 + c.displayTime);
    EXPECT_FALSE(platform::KeyPressed());
  }
}

}  // namespace
