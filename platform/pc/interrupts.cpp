// The interrupt vector table and the processor's interrupt flag. Delivery is a loop,
// not a nesting: a handler that enables interrupts again (STI before its IRET) lets the
// outer loop take the next request once it returns, so a burst of received bytes costs
// no stack depth. Each round first lets the UARTs refill a free receive register.
#include "platform/pc/interrupts.h"

#include <array>
#include <utility>

#include "platform/pc/com_slots.h"
#include "platform/pc/pic8259.h"
#include "platform/pc/ports.h"

namespace platform {
namespace {

// Enough for a burst that fills the driver's ring; what remains waits for the next
// platform call, so a flooding line cannot keep the program from running.
constexpr int kMaxDeliveriesPerCall = 8192;

// What the BIOS leaves in the vectors of the hardware lines: end the interrupt.
template <int irq>
void BiosIrqHandler() {
  if (irq >= 8) PortOut(pic::kSlaveCommand, pic::kEoi);
  PortOut(pic::kMasterCommand, pic::kEoi);
}

void IgnoreInterrupt() {}

template <size_t... irq>
constexpr std::array<InterruptHandler, 256> BiosVectors(std::index_sequence<irq...>) {
  std::array<InterruptHandler, 256> table{};
  table.fill(&IgnoreInterrupt);
  ((table[pic::IrqVector(int(irq))] = &BiosIrqHandler<int(irq)>), ...);
  return table;
}
constexpr auto kBiosVectors = BiosVectors(std::make_index_sequence<pic::kIrqCount>());

std::array<InterruptHandler, 256> vectors = kBiosVectors;
bool interruptFlag = true;
bool delivering = false;

// Runs one handler as the processor would: flag clear on entry, set again by IRET.
void CallHandler(int vector) {
  interruptFlag = false;
  vectors[vector]();
  interruptFlag = true;
}

struct DeliveryGuard {
  DeliveryGuard() { delivering = true; }
  ~DeliveryGuard() { delivering = false; }
};

}  // namespace

InterruptHandler GetIntVec(uint8_t vector) {
  return vectors[vector];
}

void SetIntVec(uint8_t vector, InterruptHandler handler) {
  vectors[vector] = handler ? handler : &IgnoreInterrupt;
}

void DisableInterrupts() {
  interruptFlag = false;
}

void EnableInterrupts() {
  interruptFlag = true;
  DeliverInterrupts();
}

bool InterruptsEnabled() {
  return interruptFlag;
}

bool InInterruptHandler() {
  return delivering;
}

void DeliverInterrupts() {
  if (delivering) return;
  DeliveryGuard guard;
  for (int n = 0; n < kMaxDeliveriesPerCall && interruptFlag; ++n) {
    PullSerialInput();
    const int vector = AcknowledgeInterrupt();
    if (vector < 0) return;
    CallHandler(vector);
  }
}

void ResetInterrupts() {
  vectors = kBiosVectors;
  interruptFlag = true;
  ResetPics();
}

}  // namespace platform
