// A text file sent over the radio link as if it were typed: ALT-S asks for the file,
// F8 sends the CQ text of the mode family ("TELVARA.CQP" in PACTOR, "TELVARA.CQA" in
// AMTOR). Both run one sending loop, modal until the file ends, ESC is pressed, a read
// fails or the link goes down.
#pragma once

#include <string_view>

// Available in every mode, also while the controller is out of host mode.
void TransmitFileCommand();
void CqCommand();
// Names the file in the file-name box's fileName and opens it for reading; tells the operator when
// it cannot be opened.
bool OpenTransmitFile(std::string_view name);
// The sending loop on the file OpenTransmitFile opened; closes it.
void TransmitFile();
