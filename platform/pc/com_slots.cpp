// The COM slots and their wires. A slot's UART exists from power-on; its wire is
// attached on first use (the wire maker's, a tty on Linux) or by a test, opened at once, and
// tried again at most once a second while it is down, so that an adapter plugged in
// later is found and nothing spins on one that is missing.
#include "platform/pc/com_slots.h"

#include <optional>
#include <string>

#include "platform/pc/machine.h"
#include "platform/pc/pic8259.h"
#include "platform/pc/wire.h"

namespace platform {
namespace {

constexpr uint64_t kReopenIntervalMs = 1000;

WireMaker wireMaker = nullptr;

void ComLineChanged(int irq);

struct ComSlot {
  explicit ComSlot(int irq) : uart(irq, ComLineChanged) {}
  Uart8250 uart;
  std::unique_ptr<Wire> wire;
  std::optional<uint64_t> lastOpenMs;  // the last try to open the wire
  std::string notice;                  // for the operator, until taken
  std::string lastFailure;             // so that a reason repeated every second shows once
};

std::array<ComSlot, com_ports::kCount + 1> slots{
    ComSlot(0), ComSlot(com_ports::kIrq[1]), ComSlot(com_ports::kIrq[2]),
    ComSlot(com_ports::kIrq[3]), ComSlot(com_ports::kIrq[4])};

bool ValidSlot(int slot) {
  return slot >= 1 && slot <= com_ports::kCount;
}

// COM1 and COM3 share IRQ 4, COM2 and COM4 IRQ 3: the line is high while either drives it.
void ComLineChanged(int irq) {
  bool level = false;
  for (int slot = 1; slot <= com_ports::kCount; ++slot) {
    if (slots[slot].uart.Irq() == irq && slots[slot].uart.InterruptOutput()) level = true;
  }
  SetIrqLine(irq, level);
}

void TryOpen(ComSlot& s) {
  s.lastOpenMs = NowMs();
  if (s.wire->Open()) {
    s.lastFailure.clear();
    s.uart.WireOpened();
    return;
  }
  const std::string why = s.wire->Notice();
  if (!why.empty() && why != s.lastFailure) s.notice = why;
  s.lastFailure = why;
}

void DetachWire(ComSlot& s) {
  if (!s.wire) return;
  s.wire->Close();
  RemoveEventSource(s.wire.get());
  s.uart.SetWire(nullptr);
  s.wire.reset();
}

void EnsureWire(int slot) {
  ComSlot& s = slots[slot];
  if (!s.wire) {
    if (wireMaker) AttachWire(slot, wireMaker(slot));
  } else if (!s.wire->IsOpen() && NowMs() - s.lastOpenMs.value_or(0) >= kReopenIntervalMs) {
    TryOpen(s);
  }
}

}  // namespace

void SetWireMaker(WireMaker maker) {
  wireMaker = maker;
}

void AttachWire(int comSlot, std::unique_ptr<Wire> wire) {
  if (!ValidSlot(comSlot)) return;
  ComSlot& s = slots[comSlot];
  DetachWire(s);
  s.notice.clear();
  s.lastFailure.clear();
  if (!wire) return;
  s.wire = std::move(wire);
  AddEventSource(s.wire.get());
  s.uart.SetWire(s.wire.get());
  TryOpen(s);
}

Wire* AttachedWire(int comSlot) {
  return ValidSlot(comSlot) ? slots[comSlot].wire.get() : nullptr;
}

void DetachAllWires() {
  for (int slot = 1; slot <= com_ports::kCount; ++slot) {
    ComSlot& s = slots[slot];
    DetachWire(s);
    s.uart.Reset();
    s.lastOpenMs.reset();
    s.notice.clear();
    s.lastFailure.clear();
  }
}

std::string TakeWireNotice(int comSlot) {
  if (!ValidSlot(comSlot)) return {};
  std::string notice;
  notice.swap(slots[comSlot].notice);
  return notice;
}

LostBytes TakeLostBytes(int comSlot) {
  if (!ValidSlot(comSlot)) return {};
  ComSlot& s = slots[comSlot];
  return {s.uart.TakeOverruns(), s.wire ? s.wire->TakeLostBytes() : 0};
}

std::string SerialDeviceState(uint16_t base) {
  for (int slot = 1; slot <= com_ports::kCount; ++slot) {
    if (com_ports::kBase[slot] != base) continue;
    EnsureWire(slot);
    const ComSlot& s = slots[slot];
    const std::string name = "COM" + std::to_string(slot) + ":";
    if (!s.wire) return name + " missing";
    if (!s.wire->IsOpen() && !s.lastFailure.empty()) return s.lastFailure;
    const std::string device = s.wire->Device();
    return name + (device.empty() ? "" : " " + device) +
           (s.wire->IsOpen() ? " present" : " missing");
  }
  return "no serial port at this address";
}

Uart8250* UartAtPort(uint16_t port) {
  for (int slot = 1; slot <= com_ports::kCount; ++slot) {
    const uint16_t base = com_ports::kBase[slot];
    if (port < base || port >= base + uart::kRegisterCount) continue;
    EnsureWire(slot);
    return &slots[slot].uart;
  }
  return nullptr;
}

void PullSerialInput() {
  for (int slot = 1; slot <= com_ports::kCount; ++slot) {
    if (slots[slot].wire) slots[slot].uart.PullFromWire();
  }
}

}  // namespace platform
