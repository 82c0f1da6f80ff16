// The serial driver on the fake machine: what it programs into the UART and the
// interrupt controllers, what reaches the controller's wire, and how received bytes
// travel from the wire through the interrupt into the ring.
#include "serial/com_port.h"

#include <memory>
#include <string>

#include "fake_machine.h"
#include "platform/pc/interrupts.h"
#include "platform/pc/pic8259.h"
#include "platform/pc/ports.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/timer.h"
#include "screen/message_window.h"
#include "screen/port_notice.h"

namespace {

constexpr uint16_t kCom1 = 0x3F8;

struct UartRegisters {
  uint8_t lcr, ier, mcr;
  uint16_t divisor;
};

UartRegisters ReadRegisters(uint16_t base) {
  UartRegisters r{};
  r.lcr = platform::PortIn(base + 3);
  r.ier = platform::PortIn(base + 1);
  r.mcr = platform::PortIn(base + 4);
  platform::PortOut(base + 3, r.lcr | 0x80);
  r.divisor = uint16_t(platform::PortIn(base) | platform::PortIn(base + 1) << 8);
  platform::PortOut(base + 3, r.lcr);
  return r;
}

std::string ReadAll() {
  std::string s;
  while (ComCharsWaiting() > 0) s += char(ComReadByte());
  return s;
}

std::string Bytes(size_t n, char first = 'a') {
  std::string s;
  for (size_t i = 0; i < n; ++i) s += char(first + i % 26);
  return s;
}

class ComPortTest : public FakeMachineTest {
 protected:
  void OpenCom1(char flow = 'K') { ComOpen(1, 9600, 8, 'n', 1, flow); }
  // Lets the wire's scheduled bytes arrive and the interrupts run.
  void Arrive(const std::string& bytes) {
    wire->DeliverNow(bytes);
    platform::Delay(1);
  }
};

TEST_F(ComPortTest, OpenProgramsUartAndMasterController) {
  OpenCom1();
  const UartRegisters r = ReadRegisters(kCom1);
  EXPECT_EQ(r.divisor, 12);
  EXPECT_EQ(r.lcr, 0x03);
  EXPECT_EQ(r.ier, 0x01);
  EXPECT_EQ(r.mcr, 0x0B);
  EXPECT_EQ(wire->line, (platform::LineSettings{9600, 8, 'N', 1}));
  EXPECT_TRUE(wire->dtr && wire->rts);
  EXPECT_EQ(platform::masterPic.Imr(), 0xB8 & ~0x10);
  ASSERT_FALSE(platform::masterPic.CommandLog().empty());
  EXPECT_EQ(platform::masterPic.CommandLog().back(), 0xC1);
  EXPECT_EQ(platform::GetIntVec(0x0C), &ComReceiveInterrupt);
  EXPECT_TRUE(ComIsOpen());
}

struct LineCase {
  double baud;
  uint8_t wordLength;
  char parity;
  uint8_t stopBits;
  uint8_t lcr;
  uint16_t divisor;
};

TEST_F(ComPortTest, LineControlAndDivisor) {
  const LineCase cases[] = {
      {9600, 7, 'e', 2, 0x1E, 12},
      {9600, 7, 'O', 1, 0x0A, 12},
      {7200, 8, 'N', 1, 0x03, 16},
      {110, 8, 'N', 1, 0x03, 1047},
      {1, 8, 'N', 1, 0x03, 0xC200},
      {9600, 8, 'x', 1, 0x03, 12},
      // Out-of-range values from a configuration are held to 5..8 and 1..2.
      {9600, 0, 'N', 0, 0x00, 12},
      {9600, 9, 'N', 3, 0x07, 12},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.baud << " " << int(c.wordLength) << c.parity << int(c.stopBits));
    ComOpen(1, c.baud, c.wordLength, c.parity, c.stopBits, 'K');
    const UartRegisters r = ReadRegisters(kCom1);
    EXPECT_EQ(r.lcr, c.lcr);
    EXPECT_EQ(r.divisor, c.divisor);
    ComClose();
  }
}

TEST_F(ComPortTest, SlaveIrqHooksAndRestoresBothControllers) {
  platform::PortOut(0x21, 0xFF);
  platform::PortOut(0xA1, 0xFF);
  const platform::InterruptHandler before = platform::GetIntVec(0x72);
  const platform::InterruptHandler com1Vector = platform::GetIntVec(0x0C);
  ComSetPort(1, kCom1, 10);
  ComOpen(1, 9600, 8, 'N', 1, 'K');
  EXPECT_EQ(platform::GetIntVec(0x72), &ComReceiveInterrupt);
  EXPECT_EQ(platform::slavePic.Imr(), 0xFB);
  EXPECT_EQ(platform::masterPic.Imr(), 0xFB);

  wire->DeliverNow("x");
  platform::Delay(1);
  platform::GetIntVec(0x72)();  // as IRQ 10 would
  EXPECT_EQ(ComReadByte(), 'x');
  EXPECT_EQ(platform::masterPic.CommandLog().back(), 0x20);
  EXPECT_EQ(platform::slavePic.CommandLog().back(), 0x20);

  ComClose();
  EXPECT_EQ(platform::slavePic.Imr(), 0xFF);
  EXPECT_EQ(platform::masterPic.Imr(), 0xFF);
  EXPECT_EQ(platform::GetIntVec(0x72), before);
  EXPECT_EQ(platform::GetIntVec(0x0C), com1Vector);
  EXPECT_EQ(platform::masterPic.CommandLog().back(), 0xC7);
}

TEST_F(ComPortTest, CloseRestoresUartAsFound) {
  const UartRegisters found = ReadRegisters(kCom1);
  const platform::InterruptHandler vector = platform::GetIntVec(0x0C);
  OpenCom1();
  ComClose();
  const UartRegisters after = ReadRegisters(kCom1);
  EXPECT_EQ(after.lcr, found.lcr);
  EXPECT_EQ(after.ier, found.ier);
  EXPECT_EQ(after.mcr, found.mcr);
  EXPECT_EQ(after.divisor, found.divisor);
  EXPECT_FALSE(wire->dtr || wire->rts);
  EXPECT_EQ(platform::masterPic.Imr(), 0xB8);
  EXPECT_EQ(platform::GetIntVec(0x0C), vector);
  EXPECT_FALSE(ComIsOpen());
}

TEST_F(ComPortTest, PortsThatAreNotPresent) {
  auto absent = std::make_unique<TestWire>();
  absent->present = false;
  platform::AttachWire(2, std::move(absent));
  EXPECT_FALSE(ComPresent(2)) << "no device behind COM2";
  EXPECT_FALSE(ComPresent(0));
  EXPECT_FALSE(ComPresent(5));
  ComSetPort(3, 0x300, 4);
  EXPECT_FALSE(ComPresent(3)) << "nothing decodes 300h";
  // The controllers' registers stand in for odd devices: LSR 00h; LSR 60h with IIR FFh.
  ComSetPort(3, 0x20 - 5, 4);
  EXPECT_FALSE(ComPresent(3));
  platform::PortOut(0x21, 0x60);
  ComSetPort(3, 0x21 - 5, 4);
  EXPECT_FALSE(ComPresent(3));
  EXPECT_TRUE(ComPresent(1));
}

TEST_F(ComPortTest, BadIrqOrPortOpensNothing) {
  for (uint8_t irq : {0, 16, 255}) {
    SCOPED_TRACE(int(irq));
    ComSetPort(1, kCom1, irq);
    EXPECT_FALSE(ComPresent(1));
    const size_t commands = platform::masterPic.CommandLog().size();
    ComOpen(1, 9600, 8, 'N', 1, 'K');
    EXPECT_FALSE(ComIsOpen());
    EXPECT_EQ(platform::masterPic.CommandLog().size(), commands);
    EXPECT_EQ(platform::masterPic.Imr(), 0xB8);
  }
  ComSetPort(1, kCom1, 4);
  ComOpen(5, 9600, 8, 'N', 1, 'K');
  ComSetPort(0, 0x2F8, 3);
  EXPECT_FALSE(ComIsOpen());
  EXPECT_EQ(comPort.portNo, 1);
  ComOpen(1, 0, 8, 'N', 1, 'K');
  EXPECT_FALSE(ComIsOpen()) << "0 baud has no divisor";
}

TEST_F(ComPortTest, SendToAbsentUartReturns) {
  auto absent = std::make_unique<TestWire>();
  absent->present = false;
  const TestWire* com2 = absent.get();
  platform::AttachWire(2, std::move(absent));
  ComOpen(2, 9600, 8, 'N', 1, 'K');
  ASSERT_EQ(comPort.portNo, 2);
  EXPECT_EQ(platform::PortIn(0x2F8 + 5), 0xFF) << "THRE looks set";
  ComSendByte('x');  // returns: the wait for THRE ends at once
  ComClose();
  EXPECT_TRUE(com2->sent.empty()) << "no device took the byte";
  EXPECT_TRUE(wire->sent.empty());
}

TEST_F(ComPortTest, BytesArriveAtTheirTimesThroughTheInterrupt) {
  OpenCom1();
  wire->Deliver("HELLO", 500);
  platform::Delay(499);
  EXPECT_EQ(ComCharsWaiting(), 0);
  platform::Delay(1);
  EXPECT_EQ(ComCharsWaiting(), 5);
  EXPECT_EQ(ReadAll(), "HELLO");
  EXPECT_EQ(ComReadByte(), 0) << "an empty ring reads 0";
}

TEST_F(ComPortTest, SentBytesReachTheWire) {
  OpenCom1();
  ComSendByte('O');
  ComSendByte('P');
  EXPECT_EQ(wire->SentText(), "OP");
}

TEST_F(ComPortTest, RingWrapsAndDropsNewBytesWhenFull) {
  OpenCom1();
  const std::string first = Bytes(kRxBufferSize);
  Arrive(first);
  ASSERT_EQ(ComCharsWaiting(), kRxBufferSize);
  EXPECT_EQ(ComReadByte(), 'a');
  Arrive("Z");
  EXPECT_EQ(comPort.rxBuffer[1], 'Z') << "the 4097th byte goes to position 1";
  Arrive("Y");  // the ring is full again: the new byte is dropped
  EXPECT_EQ(ComCharsWaiting(), kRxBufferSize);
  EXPECT_EQ(ReadAll(), first.substr(1) + "Z");
  Arrive("after");
  EXPECT_EQ(ReadAll(), "after");
}

TEST_F(ComPortTest, SoftwareFlowControl) {
  OpenCom1('S');
  EXPECT_EQ(wire->SentText(), "\x11") << "XON at open";
  Arrive("\x13");
  ComSendByte('a');
  Arrive("\x11");
  ComSendByte('b');
  EXPECT_EQ(wire->SentText(),
            "\x11"
            "b");
  EXPECT_EQ(ComCharsWaiting(), 0) << "XON and XOFF are not data";

  Arrive(Bytes(kRxHighWater - 1));
  EXPECT_EQ(wire->SentText(),
            "\x11"
            "b");
  Arrive("12");
  EXPECT_EQ(wire->SentText(),
            "\x11"
            "b\x13\x13")
      << "XOFF for each byte from 4080 on";
  while (ComCharsWaiting() > 1) ComReadByte();
  EXPECT_EQ(wire->SentText().back(), '\x13');
  ComReadByte();
  EXPECT_EQ(wire->SentText(),
            "\x11"
            "b\x13\x13\x11")
      << "XON once read empty";
}

// RTS drops when the ring reaches its high-water mark, so the controller holds the rest
// (the wire takes nothing while RTS is low), and rises once the ring is read empty:
// a burst larger than the ring arrives whole.
TEST_F(ComPortTest, HardwareFlowHoldsTheControllerOffWhileTheRingIsFull) {
  OpenCom1('H');
  const std::string burst = Bytes(kRxBufferSize + 2000, 'A');
  Arrive(burst);
  for (int i = 0; i < 3; ++i) platform::Delay(1);
  EXPECT_EQ(ComCharsWaiting(), kRxHighWater);
  EXPECT_FALSE(wire->rts);
  EXPECT_TRUE(wire->dtr);
  EXPECT_EQ(platform::PortIn(kCom1 + 4), 0x09) << "DTR and OUT2";
  std::string got;
  while (ComCharsWaiting() > 1) got += char(ComReadByte());
  EXPECT_FALSE(wire->rts) << "up again only once the ring is read empty";
  got += char(ComReadByte());
  EXPECT_TRUE(wire->rts);
  for (int i = 0; i < 3 && got.size() < burst.size(); ++i) {
    platform::Delay(1);
    got += ReadAll();
  }
  EXPECT_EQ(got, burst);
  EXPECT_EQ(comPort.rxLost, 0u);
}

// Without flow control the same burst overruns the ring: the bytes that find it full
// are counted, and the operator is told once the loss is over.
TEST_F(ComPortTest, BytesThatFindTheRingFullAreCountedAndSaidOnce) {
  OpenCom1('K');
  Arrive(Bytes(kRxBufferSize + 2000));
  for (int i = 0; i < 3; ++i) platform::Delay(1);
  EXPECT_TRUE(wire->rts);
  EXPECT_EQ(ComCharsWaiting(), kRxBufferSize);
  EXPECT_EQ(comPort.rxLost, 2000u);
  ShowLostBytes();
  EXPECT_EQ(RowText(25).find("lost"), std::string::npos) << "not while bytes are still lost";
  ShowLostBytes();
  EXPECT_NE(RowText(25).find("COM1: 2000 received bytes lost"), std::string::npos)
      << RowText(25);
  ShowMessage("", 'n');
  ShowLostBytes();
  EXPECT_EQ(RowText(25).find("lost"), std::string::npos) << "said once";
}

// CTS low holds a byte back, the wait serving keys; a controller that holds it past
// kCtsWaitMs gets nothing more until CTS rises, and the bytes given up are said.
TEST_F(ComPortTest, HardwareFlowSendsOnlyWhileCtsIsUp) {
  OpenCom1('H');
  wire->inputs.cts = false;
  const uint64_t start = platform::NowMs();
  RunAt(start + 300, [&] { wire->inputs.cts = true; });
  TypeKeysAt(start + 100, "k");
  ComSendByte('x');
  ASSERT_EQ(wire->SentText(), "x");
  EXPECT_GE(wire->sent.back().atMs, start + 300);
  EXPECT_LE(wire->sent.back().atMs, start + 300 + kCtsStepMs);
  EXPECT_TRUE(platform::KeyPressed()) << "the key typed meanwhile was taken";

  wire->inputs.cts = false;
  const uint64_t held = platform::NowMs();
  ComSendByte('y');
  EXPECT_GE(platform::NowMs() - held, kCtsWaitMs);
  ComSendByte('z');
  EXPECT_LE(platform::NowMs() - held, kCtsWaitMs + kCtsStepMs) << "no second wait";
  EXPECT_EQ(wire->SentText(), "x");
  EXPECT_EQ(comPort.txLost, 2u);
  wire->inputs.cts = true;
  ComSendByte('w');
  EXPECT_EQ(wire->SentText(), "xw");
  ShowLostBytes();
  ShowLostBytes();
  EXPECT_NE(RowText(25).find("COM1: 2 bytes not sent"), std::string::npos) << RowText(25);
}

struct FlowCase {
  char letter;
  const char* sentAtOpen;
  bool xoffIsData;
};

TEST_F(ComPortTest, FlowLetters) {
  const FlowCase cases[] = {{'S', "\x11", false}, {'s', "\x11", false}, {'K', "", true},
                            {'k', "", true},      {'H', "", true},      {'h', "", true},
                            {0, "", true},        {'x', "", true}};
  for (const FlowCase& c : cases) {
    SCOPED_TRACE(int(c.letter));
    wire->sent.clear();
    OpenCom1(c.letter);
    EXPECT_EQ(wire->SentText(), c.sentAtOpen);
    Arrive("\x13");
    EXPECT_EQ(ComCharsWaiting(), c.xoffIsData ? 1 : 0);
    ComSendByte('t');
    EXPECT_EQ(wire->SentText(), std::string(c.sentAtOpen) + (c.xoffIsData ? "t" : ""));
    ComClose();
  }
}

TEST_F(ComPortTest, OpenWhileOpenChangesNothing) {
  OpenCom1();
  const size_t commands = platform::masterPic.CommandLog().size();
  ComOpen(1, 1200, 7, 'E', 2, 'S');
  const UartRegisters r = ReadRegisters(kCom1);
  EXPECT_EQ(r.lcr, 0x03);
  EXPECT_EQ(r.divisor, 12);
  EXPECT_EQ(wire->line, (platform::LineSettings{9600, 8, 'N', 1}));
  EXPECT_TRUE(wire->sent.empty()) << "no XON: the open did nothing";
  EXPECT_EQ(platform::masterPic.CommandLog().size(), commands);
}

// Opening another port while one is open changes nothing either: sending, the
// interrupt and the close still address the open port's UART, vector and masks.
TEST_F(ComPortTest, OpenOfAnotherPortWhileOpenChangesNothing) {
  const platform::InterruptHandler com1Vector = platform::GetIntVec(0x0C);
  const platform::InterruptHandler com2Vector = platform::GetIntVec(0x0B);
  auto second = std::make_unique<TestWire>();
  const TestWire* com2 = second.get();
  platform::AttachWire(2, std::move(second));
  OpenCom1();
  ComOpen(2, 9600, 8, 'N', 1, 'K');
  EXPECT_EQ(comPort.portNo, 1);
  ComSendByte('x');
  EXPECT_EQ(wire->SentText(), "x");
  EXPECT_TRUE(com2->sent.empty());
  Arrive("y");
  EXPECT_EQ(ReadAll(), "y");
  ComClose();
  EXPECT_EQ(platform::GetIntVec(0x0C), com1Vector);
  EXPECT_EQ(platform::GetIntVec(0x0B), com2Vector);
  EXPECT_EQ(platform::masterPic.Imr(), 0xB8);
  EXPECT_FALSE(wire->dtr || wire->rts);
}

}  // namespace
