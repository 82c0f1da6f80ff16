// The 8250 UART's registers as the datasheet names them: offsets from the base
// address and their bits. The PC's serial driver programs the chip with these names and
// the platform's model answers to them.
#pragma once

#include <cstdint>

namespace uart {
// Register offsets from the base address.
inline constexpr int kRbr = 0;  // receive buffer (read)
inline constexpr int kThr = 0;  // transmit holding (write)
inline constexpr int kDll = 0;  // divisor latch low (DLAB set)
inline constexpr int kIer = 1;  // interrupt enable
inline constexpr int kDlm = 1;  // divisor latch high (DLAB set)
inline constexpr int kIir = 2;  // interrupt identification (read)
inline constexpr int kLcr = 3;  // line control
inline constexpr int kMcr = 4;  // modem control
inline constexpr int kLsr = 5;  // line status
inline constexpr int kMsr = 6;  // modem status
inline constexpr int kScr = 7;  // scratch
inline constexpr int kRegisterCount = 8;

inline constexpr uint8_t kIerRdi = 0x01;   // received data available
inline constexpr uint8_t kIerThri = 0x02;  // transmit holding register empty
inline constexpr uint8_t kIerRlsi = 0x04;  // receiver line status
inline constexpr uint8_t kIerMsi = 0x08;   // modem status
inline constexpr uint8_t kIerMask = 0x0F;

inline constexpr uint8_t kIirNoInt = 0x01;  // no interrupt pending
inline constexpr uint8_t kIirMsi = 0x00;    // modem status (lowest priority)
inline constexpr uint8_t kIirThri = 0x02;   // transmit holding register empty
inline constexpr uint8_t kIirRdi = 0x04;    // received data available
inline constexpr uint8_t kIirRlsi = 0x06;   // receiver line status (highest priority)
inline constexpr uint8_t kIirId = 0x06;     // the identification bits

inline constexpr uint8_t kLcrWlen = 0x03;     // word length - 5
inline constexpr uint8_t kLcrStop = 0x04;     // 2 stop bits (1.5 with 5-bit words)
inline constexpr uint8_t kLcrParity = 0x08;   // parity enable
inline constexpr uint8_t kLcrEparity = 0x10;  // even parity
inline constexpr uint8_t kLcrSparity = 0x20;  // stick parity: mark, or space when even
inline constexpr uint8_t kLcrSbc = 0x40;      // set break
inline constexpr uint8_t kLcrDlab = 0x80;     // divisor latch access

inline constexpr uint8_t kMcrDtr = 0x01;
inline constexpr uint8_t kMcrRts = 0x02;
inline constexpr uint8_t kMcrOut1 = 0x04;
inline constexpr uint8_t kMcrOut2 = 0x08;  // gates the interrupt output on the PC
inline constexpr uint8_t kMcrLoop = 0x10;
inline constexpr uint8_t kMcrMask = 0x1F;

inline constexpr uint8_t kLsrDr = 0x01;    // data ready
inline constexpr uint8_t kLsrOe = 0x02;    // overrun error
inline constexpr uint8_t kLsrPe = 0x04;    // parity error
inline constexpr uint8_t kLsrFe = 0x08;    // framing error
inline constexpr uint8_t kLsrBi = 0x10;    // break interrupt
inline constexpr uint8_t kLsrThre = 0x20;  // transmit holding register empty
inline constexpr uint8_t kLsrTemt = 0x40;  // transmitter empty
inline constexpr uint8_t kLsrErrors = kLsrOe | kLsrPe | kLsrFe | kLsrBi;

inline constexpr uint8_t kMsrDcts = 0x01;  // delta clear to send
inline constexpr uint8_t kMsrDdsr = 0x02;  // delta data set ready
inline constexpr uint8_t kMsrTeri = 0x04;  // trailing edge ring indicator
inline constexpr uint8_t kMsrDdcd = 0x08;  // delta data carrier detect
inline constexpr uint8_t kMsrCts = 0x10;
inline constexpr uint8_t kMsrDsr = 0x20;
inline constexpr uint8_t kMsrRi = 0x40;
inline constexpr uint8_t kMsrDcd = 0x80;
inline constexpr uint8_t kMsrDeltas = 0x0F;  // DCTS, DDSR, TERI and DDCD
inline constexpr uint8_t kMsrLines = 0xF0;   // CTS, DSR, RI and DCD

inline constexpr uint32_t kBaudBase = 115200;  // the 1.8432 MHz clock divided by 16
inline constexpr uint8_t kAbsent = 0xFF;       // what an empty port reads
}  // namespace uart
