// The 8250 model poked register by register, with a test peer on its wire, and the
// COM slots as the ports decode them.
#include "platform/pc/uart8250.h"

#include <memory>

#include "fake_machine.h"
#include "platform/pc/ports.h"
#include "platform/pc/timer.h"
#include "serial/com_port.h"

namespace {

using namespace uart;

int linesChanged = 0;
void CountLineChange(int) {
  ++linesChanged;
}

class Uart8250Test : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::UseVirtualClock(0);
    wire.Open();
    uart.SetWire(&wire);
    uart.WireOpened();
  }
  void SetDivisor(uint16_t divisor, uint8_t lcr) {
    uart.Write(kLcr, kLcrDlab);
    uart.Write(kDll, uint8_t(divisor));
    uart.Write(kDlm, uint8_t(divisor >> 8));
    uart.Write(kLcr, lcr);
  }

  TestWire wire;
  platform::Uart8250 uart{4, &CountLineChange};
};

TEST_F(Uart8250Test, DivisorLatchReachesTheWireWhenClosed) {
  wire.line = {};
  uart.Write(kLcr, kLcrDlab | 0x1E);
  uart.Write(kDll, 0x10);
  uart.Write(kDlm, 0x00);
  EXPECT_EQ(uart.Read(kDll), 0x10);
  EXPECT_EQ(uart.Read(kDlm), 0x00);
  EXPECT_EQ(wire.line, platform::LineSettings{}) << "not while the latch is open";
  uart.Write(kLcr, 0x1E);
  EXPECT_EQ(wire.line, (platform::LineSettings{7200, 7, 'E', 2}));
  uart.Write(kIer, 0x01);
  EXPECT_EQ(uart.Read(kIer), 0x01) << "offset 1 is IER again";
}

struct LcrCase {
  uint8_t lcr;
  platform::LineSettings line;
};

TEST_F(Uart8250Test, LineControlDecodes) {
  const LcrCase cases[] = {
      {0x03, {9600, 8, 'N', 1}}, {0x1A, {9600, 7, 'E', 1}}, {0x0A, {9600, 7, 'O', 1}},
      {0x2B, {9600, 8, 'M', 1}}, {0x3B, {9600, 8, 'S', 1}}, {0x04, {9600, 5, 'N', 2}},
  };
  for (const LcrCase& c : cases) {
    SCOPED_TRACE(int(c.lcr));
    SetDivisor(12, c.lcr);
    EXPECT_EQ(wire.line, c.line);
  }
  SetDivisor(1047, 0x03);
  EXPECT_EQ(wire.line.baud, 110u);
}

TEST_F(Uart8250Test, InterruptIdentificationByPriority) {
  uart.Write(kMcr, kMcrOut2);
  uart.Write(kIer, kIerRdi | kIerThri | kIerRlsi | kIerMsi);
  EXPECT_EQ(uart.Read(kIir), kIirThri) << "THR is empty from the start";
  EXPECT_EQ(uart.Read(kIir), kIirNoInt) << "reading IIR acknowledged it";
  uart.Write(kThr, 'x');
  uart.Receive('a');
  uart.Receive('b');  // overrun
  EXPECT_EQ(uart.Read(kIir), kIirRlsi);
  EXPECT_EQ(uart.Read(kLsr), kLsrThre | kLsrTemt | kLsrOe | kLsrDr);
  EXPECT_EQ(uart.Read(kIir), kIirRdi);
  EXPECT_EQ(uart.Read(kRbr), 'b') << "the newer byte overwrote the older";
  EXPECT_EQ(uart.Read(kLsr), kLsrThre | kLsrTemt);
  EXPECT_EQ(uart.Read(kIir), kIirThri);
  EXPECT_EQ(uart.Read(kIir), kIirNoInt);
  EXPECT_EQ(wire.SentText(), "x");
}

TEST_F(Uart8250Test, Out2GatesTheInterruptOutput) {
  uart.Write(kIer, kIerRdi);
  uart.Receive('a');
  EXPECT_EQ(uart.Read(kIir), kIirRdi);
  EXPECT_FALSE(uart.InterruptOutput());
  linesChanged = 0;
  uart.Write(kMcr, kMcrOut2);
  EXPECT_TRUE(uart.InterruptOutput());
  uart.Read(kRbr);
  EXPECT_FALSE(uart.InterruptOutput());
  EXPECT_EQ(linesChanged, 2);
}

TEST_F(Uart8250Test, ModemControlAndStatus) {
  uart.Write(kMcr, kMcrDtr | kMcrRts | kMcrOut2);
  EXPECT_TRUE(wire.dtr && wire.rts);
  uart.Write(kMcr, kMcrRts);
  EXPECT_FALSE(wire.dtr);
  EXPECT_TRUE(wire.rts);
  wire.inputs = {.cts = true, .dsr = true, .ri = false, .dcd = true};
  uart.Read(kMsr);
  EXPECT_EQ(uart.Read(kMsr), kMsrCts | kMsrDsr | kMsrDcd) << "no change since the last read";
  wire.inputs = {.cts = false, .dsr = true, .ri = false, .dcd = true};
  EXPECT_EQ(uart.Read(kMsr), kMsrDsr | kMsrDcd | kMsrDcts);
  uart.Write(kScr, 0x5A);
  EXPECT_EQ(uart.Read(kScr), 0x5A);
}

struct ModemChange {
  platform::ModemInputs inputs;
  uint8_t msr;  // read after the wake that saw the change
};

// The machine samples the lines at each wake: a change raises the modem-status
// interrupt (IIR 00h, lowest priority) until MSR is read, and a delta stays set
// even when its line has gone back by then.
TEST_F(Uart8250Test, ModemLineChangesRaiseTheModemStatusInterrupt) {
  uart.Write(kMcr, kMcrOut2);
  uart.Write(kIer, kIerMsi);
  uart.PullFromWire();
  EXPECT_EQ(uart.Read(kIir), kIirNoInt) << "no change since the wire opened";
  const ModemChange changes[] = {
      {{.cts = false, .dsr = true, .ri = false, .dcd = true}, kMsrDsr | kMsrDcd | kMsrDcts},
      {{.cts = false, .dsr = false, .ri = true, .dcd = true}, kMsrRi | kMsrDcd | kMsrDdsr},
      {{.cts = false, .dsr = false, .ri = false, .dcd = false}, kMsrTeri | kMsrDdcd},
      {{.cts = true, .dsr = true, .ri = false, .dcd = true},
       kMsrCts | kMsrDsr | kMsrDcd | kMsrDcts | kMsrDdsr | kMsrDdcd},
  };
  for (const ModemChange& c : changes) {
    SCOPED_TRACE(int(c.msr));
    wire.inputs = c.inputs;
    uart.PullFromWire();
    EXPECT_TRUE(uart.InterruptOutput());
    EXPECT_EQ(uart.Read(kIir), kIirMsi);
    EXPECT_EQ(uart.Read(kMsr), c.msr);
    EXPECT_EQ(uart.Read(kIir), kIirNoInt) << "reading MSR cleared the deltas";
    EXPECT_FALSE(uart.InterruptOutput());
  }
  wire.inputs.cts = false;
  uart.PullFromWire();
  wire.inputs.cts = true;
  uart.PullFromWire();
  EXPECT_EQ(uart.Read(kMsr), kMsrCts | kMsrDsr | kMsrDcd | kMsrDcts) << "a pulse between reads";
  uart.Write(kIer, kIerRdi);
  wire.inputs.cts = false;
  uart.PullFromWire();
  EXPECT_EQ(uart.Read(kIir), kIirNoInt) << "not enabled";
  EXPECT_EQ(uart.Read(kMsr) & kMsrDcts, kMsrDcts);
}

TEST_F(Uart8250Test, OverrunsAreCountedOnce) {
  uart.Receive('a');
  uart.Receive('b');
  uart.Receive('c');
  EXPECT_EQ(uart.TakeOverruns(), 2u);
  EXPECT_EQ(uart.TakeOverruns(), 0u);
}

TEST_F(Uart8250Test, WithoutAnOpenWireEveryRegisterReadsFF) {
  uart.Write(kIer, kIerRdi);
  uart.Write(kMcr, kMcrOut2);
  uart.Receive('a');
  EXPECT_TRUE(uart.InterruptOutput());
  wire.Close();
  uart.PullFromWire();
  EXPECT_FALSE(uart.InterruptOutput()) << "an absent chip interrupts nothing";
  for (int offset = 0; offset < kRegisterCount; ++offset) EXPECT_EQ(uart.Read(offset), 0xFF);
}

// The COM slots behind the ports.
TEST_F(FakeMachineTest, PortsDecodeToTheComUarts) {
  EXPECT_EQ(platform::PortIn(0x3FD), kLsrThre | kLsrTemt);
  EXPECT_EQ(platform::PortIn(0x3FA), kIirNoInt);
  EXPECT_EQ(platform::PortIn(0x300), 0xFF);
  EXPECT_EQ(platform::PortIn(0x3F7), 0xFF);
}

TEST_F(FakeMachineTest, DeviceThatAppearsLaterIsFoundWithinASecond) {
  auto later = std::make_unique<TestWire>();
  TestWire* peer = later.get();
  peer->present = false;
  platform::AttachWire(2, std::move(later));
  EXPECT_EQ(platform::PortIn(0x2FD), 0xFF);
  peer->present = true;
  EXPECT_EQ(platform::PortIn(0x2FD), 0xFF) << "tried again at most once a second";
  platform::Delay(1000);
  EXPECT_EQ(platform::PortIn(0x2FD), kLsrThre | kLsrTemt);
}

// A peer whose bytes, serviced late, are all there, as the tty's line pace hands them.
class CatchingUpWire : public TestWire {
 public:
  std::optional<uint64_t> CatchUpDueMs() const override { return std::nullopt; }
};

struct CatchUpCase {
  unsigned delayMs;
  size_t waits;
};

// Bytes that fall due during a short Delay reach the driver's ring at its end, through
// the one receive register, in order and without an overrun: one wakeup instead of one
// a byte. A longer Delay still takes each as it comes.
TEST_F(FakeMachineTest, BytesDueInAShortDelayAreAllTakenAtItsEnd) {
  const CatchUpCase cases[] = {{20, 1}, {60, 10}};
  for (const CatchUpCase& c : cases) {
    SCOPED_TRACE(c.delayMs);
    auto peer = std::make_unique<CatchingUpWire>();
    CatchingUpWire* line = peer.get();
    platform::AttachWire(1, std::move(peer));
    ComOpen(1, 9600, 8, 'N', 1, 'K');
    const uint64_t start = platform::NowMs();
    for (int i = 0; i < 9; ++i) line->Deliver(std::string(1, char('a' + i)), start + 1 + i);
    const size_t waitsBefore = Waits();
    platform::Delay(c.delayMs);
    EXPECT_EQ(Waits() - waitsBefore, c.waits);
    EXPECT_EQ(platform::PortIn(0x3FD) & kLsrOe, 0) << "no byte overran another";
    std::string ring;
    while (ComCharsWaiting() > 0) ring += char(ComReadByte());
    EXPECT_EQ(ring, "abcdefghi");
    ComClose();
  }
}

}  // namespace
