// The interrupt controllers and the delivery of interrupts to the vectors: priority
// commands, end of interrupt, the cascade, masking, CLI/STI, and a burst taken in a
// loop rather than by nesting.
#include "platform/pc/interrupts.h"

#include <algorithm>
#include <deque>
#include <string>

#include "fake_machine.h"
#include "platform/pc/pic8259.h"
#include "platform/pc/ports.h"
#include "platform/pc/timer.h"

namespace {

using platform::masterPic;
using platform::slavePic;

TEST(Pic8259Test, PriorityCommandsOrderTheRequests) {
  platform::Pic8259 pic(0x00);
  pic.SetLine(1, true);
  pic.SetLine(3, true);
  EXPECT_EQ(pic.PendingLine(), 1) << "power-on order: IRQ 0 highest, 7 lowest";
  pic.WriteCommand(0xC1);
  EXPECT_EQ(pic.LowestPriorityLine(), 1);
  EXPECT_EQ(pic.PendingLine(), 3);
  pic.Acknowledge(3);
  EXPECT_EQ(pic.PendingLine(), -1) << "IRQ 1 now ranks below IRQ 3 in service";
  pic.WriteCommand(0x20);
  EXPECT_EQ(pic.Isr(), 0);
  EXPECT_EQ(pic.PendingLine(), 1);
  pic.WriteCommand(0xC7);
  EXPECT_EQ(pic.LowestPriorityLine(), 7);
  EXPECT_EQ((std::deque<uint8_t>{0xC1, 0x20, 0xC7}), pic.CommandLog());
}

TEST(Pic8259Test, EndOfInterruptClearsTheHighestInService) {
  platform::Pic8259 pic(0x00);
  pic.WriteCommand(0xC1);  // order 2, 3, 4, 5, 6, 7, 0, 1
  pic.SetLine(0, true);
  pic.Acknowledge(0);
  pic.SetLine(4, true);
  pic.Acknowledge(4);  // nested above IRQ 0
  pic.WriteCommand(0x20);
  EXPECT_EQ(pic.Isr(), 0x01);
  pic.WriteCommand(0x0B);  // OCW3: read ISR
  EXPECT_EQ(pic.ReadCommand(), 0x01);
}

TEST(Pic8259Test, EdgeTriggeredRequests) {
  platform::Pic8259 pic(0x00);
  pic.SetLine(4, true);
  pic.SetLine(4, false);
  EXPECT_EQ(pic.PendingLine(), -1) << "a request withdrawn before acknowledge is gone";
  pic.SetLine(4, true);
  pic.Acknowledge(4);
  pic.WriteCommand(0x20);
  pic.SetLine(4, true);
  EXPECT_EQ(pic.PendingLine(), -1) << "a line held high asks once";
  pic.WriteData(0x10);
  pic.SetLine(4, false);
  pic.SetLine(4, true);
  EXPECT_EQ(pic.PendingLine(), -1) << "masked";
  pic.WriteData(0x00);
  EXPECT_EQ(pic.PendingLine(), 4) << "held while masked, taken when unmasked";
}

int calls = 0;
int depth = 0;
int maxDepth = 0;
uint8_t lastByte = 0;

void CountingCom1Handler() {
  ++calls;
  maxDepth = std::max(maxDepth, ++depth);
  lastByte = platform::PortIn(0x3F8);
  platform::PortOut(0x20, 0x20);
  platform::EnableInterrupts();  // STI before IRET, as a handler does
  --depth;
}

class DeliveryTest : public FakeMachineTest {
 protected:
  void SetUp() override {
    FakeMachineTest::SetUp();
    calls = depth = maxDepth = 0;
    platform::SetIntVec(0x0C, &CountingCom1Handler);
    platform::PortOut(0x3F9, 0x01);  // IER: received data
    platform::PortOut(0x3FC, 0x0B);  // MCR: DTR, RTS (the controller may send) and OUT2
    platform::PortOut(0x21, 0xA8);   // unmask IRQ 4
  }
};

TEST_F(DeliveryTest, BurstIsTakenInALoopNotByNesting) {
  wire->DeliverNow(std::string(3000, 'q'));
  platform::Delay(1);
  EXPECT_EQ(calls, 3000);
  EXPECT_EQ(maxDepth, 1);
  EXPECT_EQ(masterPic.Isr(), 0);
}

TEST_F(DeliveryTest, ClearedFlagHoldsRequestsUntilSti) {
  platform::DisableInterrupts();
  wire->DeliverNow("ab");
  platform::Delay(5);
  EXPECT_EQ(calls, 0);
  platform::EnableInterrupts();
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(lastByte, 'b');
}

TEST_F(DeliveryTest, MaskedLinePendsUntilUnmasked) {
  platform::PortOut(0x21, 0xB8);
  wire->DeliverNow("a");
  platform::Delay(5);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(masterPic.Irr(), 0x10);
  platform::PortOut(0x21, 0xA8);
  EXPECT_EQ(calls, 1);
}

TEST_F(DeliveryTest, BiosHandlerEndsTheInterrupt) {
  platform::ResetInterrupts();
  platform::PortOut(0x21, 0xA8);
  wire->DeliverNow("ab");
  platform::Delay(1);
  EXPECT_EQ(masterPic.Isr(), 0) << "the default vector sent EOI";
  EXPECT_EQ(masterPic.CommandLog().back(), 0x20);
}

TEST_F(FakeMachineTest, SlaveLineReachesItsVectorThroughIrq2) {
  platform::PortOut(0xA1, 0xFB);  // unmask IRQ 10
  platform::SetIrqLine(10, true);
  EXPECT_EQ(masterPic.Irr(), 0x04);
  EXPECT_EQ(platform::AcknowledgeInterrupt(), 0x72);
  EXPECT_EQ(masterPic.Isr(), 0x04);
  EXPECT_EQ(slavePic.Isr(), 0x04);
  platform::PortOut(0xA0, 0x20);
  platform::PortOut(0x20, 0x20);
  EXPECT_EQ(masterPic.Isr() | slavePic.Isr(), 0);
  platform::SetIrqLine(10, false);
}

}  // namespace
