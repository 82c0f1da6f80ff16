// Interrupt vectors and the processor's interrupt flag. Vectors are called only from
// platform calls (see machine.h), never asynchronously.
#pragma once

#include <cstdint>

namespace platform {

using InterruptHandler = void (*)();

InterruptHandler GetIntVec(uint8_t vector);
void SetIntVec(uint8_t vector, InterruptHandler handler);

void DisableInterrupts();  // CLI
void EnableInterrupts();   // STI: pending interrupts are delivered at once
bool InterruptsEnabled();
// True while a hardware interrupt's handler runs.
bool InInterruptHandler();

// Calls the handlers of every unmasked pending interrupt while interrupts are enabled.
void DeliverInterrupts();

// Tests: vectors, flag and both interrupt controllers back to power-on state.
void ResetInterrupts();

}  // namespace platform
