// Memory blocks from the simulated conventional memory: a request larger than the pool
// fails with the largest block that could be given, and a freed block is free again.
#include "platform/dos/dos_memory.h"

#include <gtest/gtest.h>

namespace {

using namespace platform;

class DosMemoryTest : public ::testing::Test {
 protected:
  void TearDown() override { ResetDosMemory(); }
};

TEST_F(DosMemoryTest, AShortageReportsTheLargestFreeBlock) {
  ResetDosMemory(100);
  uint8_t* block = nullptr;
  uint16_t largest = 0;
  EXPECT_EQ(DosAllocate(101, block, largest), kNotEnoughMemory);
  EXPECT_EQ(largest, 100);
  ASSERT_EQ(DosAllocate(60, block, largest), 0);
  block[0] = 1;
  block[60 * 16 - 1] = 1;  // the whole block is there
  uint8_t* other = nullptr;
  EXPECT_EQ(DosAllocate(41, other, largest), kNotEnoughMemory);
  EXPECT_EQ(largest, 40);
  EXPECT_EQ(DosFree(block), 0);
  EXPECT_EQ(DosFree(block), kInvalidBlock);
  EXPECT_EQ(DosAllocate(100, other, largest), 0);
}

TEST_F(DosMemoryTest, TheDefaultPoolHoldsTheLargestScrollback) {
  uint8_t* block = nullptr;
  uint16_t largest = 0;
  ASSERT_EQ(DosAllocate(4096, block, largest), 0);  // 65535 bytes need 4096 paragraphs
  EXPECT_EQ(DosFree(block), 0);
}

}  // namespace
