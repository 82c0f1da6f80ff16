// Why a COM port's device could not be had (locked, in use, forbidden), shown once.
#pragma once

#include <cstdint>

void ShowPortNotice(uint8_t port);
