// The scrollback store: what it holds, oldest first, after the bytes the receive path
// hands it, and the capacity it gets from the memory there is.
#include "scrollback/scrollback_store.h"

#include <gtest/gtest.h>

#include <string>

#include "config/settings.h"
#include "fake_machine.h"
#include "platform/dos/dos_memory.h"

namespace {

class ScrollbackStoreTest : public FakeMachineTest {
 protected:
  // The size goes through the setting because AllocateScrollback reads it from there and writes
  // back what it got, so a test has to set it anew before each allocation.
  void Allocate(uint16_t size) {
    settings.scrollbackSize = size;
    AllocateScrollback();
  }
  static void Store(std::string_view bytes) {
    for (char c : bytes) StoreScrollbackChar(uint8_t(c));
  }
  // The stored bytes, oldest first.
  static std::string Stored() {
    std::string s;
    // The walk takes count steps instead of stopping at nextPos: the two positions are equal both
    // in an empty ring and in a full one.
    uint16_t pos = scrollbackBuffer.firstPos;
    for (uint16_t i = 0; i < scrollbackBuffer.count; ++i) {
      s += char(scrollbackBuffer.storage[pos]);
      pos = StepForward(pos);
    }
    return s;
  }
  // Built by length, since a std::string made from the literal "\0" would be empty.
  static std::string Soft() { return std::string(1, '\0'); }
};

TEST_F(ScrollbackStoreTest, LongLinesAreBrokenEvery78BytesByAZero) {
  Allocate(32768);
  Store(std::string(200, 'a'));
  // 200 bytes split as 78 + 78 + 44. The two added zeros make the count 202, and the line length
  // counts from the last break.
  EXPECT_EQ(Stored(),
            std::string(78, 'a') + Soft() + std::string(78, 'a') + Soft() + std::string(44, 'a'));
  EXPECT_EQ(scrollbackBuffer.count, 202);
  EXPECT_EQ(scrollbackBuffer.lineLength, 44);
}

TEST_F(ScrollbackStoreTest, LineEndsResetTheLineLength) {
  struct Case {
    std::string in, stored;
  };
  // The zero is stored with the 78th byte, before the next byte is known, so a line of exactly 78
  // has it even when CR LF follows. LF alone restarts the count, and a tab counts as one byte: 1 +
  // 77 fills the piece.
  const Case cases[] = {
      {std::string(77, 'b') + "\r\n", std::string(77, 'b') + "\r\n"},
      {std::string(78, 'b') + "\r\n", std::string(78, 'b') + Soft() + "\r\n"},
      {std::string(70, 'c') + "\n" + std::string(78, 'd'),
       std::string(70, 'c') + "\n" + std::string(78, 'd') + Soft()},
      {"\t" + std::string(77, 'e') + "f", "\t" + std::string(77, 'e') + Soft() + "f"},
  };
  for (const Case& c : cases) {
    Allocate(4096);
    Store(c.in);
    EXPECT_EQ(Stored(), c.stored) << c.in.size();
  }
}

TEST_F(ScrollbackStoreTest, FullRingOverwritesTheOldestWithItsSoftBreaks) {
  Allocate(4096);
  std::string sent, expected;
  for (int i = 0; i < 4096; ++i) {
    const char c = char('A' + i % 26);
    sent += c;
    expected += c;
    if (i % 78 == 77) expected += '\0';
  }
  ASSERT_EQ(expected.size(), 4096u + 52u);
  Store(sent);
  EXPECT_EQ(scrollbackBuffer.count, 4096);
  EXPECT_EQ(scrollbackBuffer.firstPos, scrollbackBuffer.nextPos);
  // 4096 letters bring 52 breaks (52 * 78 = 4056, 40 left over), so 4148 bytes compete for 4096
  // places and the 52 oldest are lost.
  EXPECT_EQ(Stored(), expected.substr(52));

  const uint16_t first = scrollbackBuffer.firstPos;
  // The open line holds 40 bytes, so this one brings no soft break with it and both positions move
  // by exactly one.
  Store("z");
  EXPECT_EQ(scrollbackBuffer.count, 4096);
  EXPECT_EQ(scrollbackBuffer.firstPos, StepForward(first));
  EXPECT_EQ(scrollbackBuffer.nextPos, scrollbackBuffer.firstPos);
  EXPECT_EQ(Stored().back(), 'z');
}

TEST_F(ScrollbackStoreTest, BackspaceTakesBackTheNewestByteOrIsStoredWhenEmpty) {
  Allocate(4096);
  Store("abc");
  EXPECT_EQ(scrollbackBuffer.nextPos, 4);
  Store("\b");
  EXPECT_EQ(scrollbackBuffer.count, 2);
  EXPECT_EQ(scrollbackBuffer.nextPos, 3);
  Store("\x7f\x7f");
  EXPECT_EQ(scrollbackBuffer.count, 0);
  // With nothing to take back, the BS itself becomes the stored byte.
  Store("\b");
  EXPECT_EQ(Stored(), "\b");
}

// The pane cannot take back a line end, and a BS after a full piece of 78 means the 78th
// byte: the store takes back the soft break with it.
TEST_F(ScrollbackStoreTest, BackspaceAfterASoftBreakOrALineEnd) {
  struct Case {
    std::string in, stored;
  };
  // Taking back the 78th byte also sets the line length back to 77, so "x" fills the piece again
  // and gets its own break before "y". After a CR or LF the BS is neither stored nor obeyed.
  const Case cases[] = {
      {std::string(78, 'a') + "\b", std::string(77, 'a')},
      {std::string(78, 'a') + "\bxy", std::string(77, 'a') + "x" + Soft() + "y"},
      {std::string(78, 'a') + "\x7f\x7f", std::string(76, 'a')},
      {"ab\r\n\b", "ab\r\n"},
      {"ab\r\b\x7f", "ab\r"},
      {"ab\r\nc\b\b", "ab\r\n"},
  };
  for (const Case& c : cases) {
    Allocate(4096);
    Store(c.in);
    EXPECT_EQ(Stored(), c.stored) << c.in.size();
  }
}

TEST_F(ScrollbackStoreTest, BytesZeroToThreeNeverReachTheStore) {
  Allocate(4096);
  // The length is given because the literal starts with a zero. Keeping received zeros out leaves
  // that value free to mark soft breaks.
  Store(std::string("\0\x01\x02\x03\x04", 5));
  EXPECT_EQ(Stored(), "\x04");
}

TEST_F(ScrollbackStoreTest, CapacityFollowsTheMemoryThereIs) {
  struct Case {
    uint16_t configured;
    uint32_t freeParagraphs;
    uint16_t capacity;
  };
  // A paragraph is 16 bytes. A request that does not fit is cut to one paragraph less than is
  // free: 4095 free gives 4094 * 16 = 65504, and 1 free gives nothing. 4095 bytes need 256
  // paragraphs, so with 200 free that request fails outright.
  const Case cases[] = {
      {32768, platform::kFreeParagraphs, 32768},
      {65535, 4096, 65535},  // 4096 paragraphs asked for, exactly what is free
      {65535, 4095, 65504},
      {32768, 1000, 999 * 16},
      {32768, 1, 0},
      {32768, 0, 0},
      {4095, 200, 0},  // below 4096 a failed request is not cut
  };
  for (const Case& c : cases) {
    ResetScrollback();
    platform::ResetDosMemory(c.freeParagraphs);
    Allocate(c.configured);
    EXPECT_EQ(scrollbackBuffer.capacity, c.capacity) << c.configured << " " << c.freeParagraphs;
    EXPECT_EQ(settings.scrollbackSize, c.capacity);
  }
}

TEST_F(ScrollbackStoreTest, StoreOffStoresNothing) {
  platform::ResetDosMemory(0);
  Allocate(32768);
  Store("abc");
  EXPECT_EQ(scrollbackBuffer.count, 0);
}

// A setting changed after the allocation does not reach the ring: it keeps its block.
TEST_F(ScrollbackStoreTest, FreeAndAllocateEmptyTheStoreAndASettingAloneChangesNothing) {
  Allocate(4096);
  Store("abc");
  settings.scrollbackSize = 65535;
  // 5000 bytes would fit the new setting, but the count stops at the 4096 of the block in use.
  Store(std::string(5000, 'x'));
  EXPECT_EQ(scrollbackBuffer.count, 4096);
  FreeScrollback();
  Store("y");
  // Called directly, not through Allocate, so that the 65535 set above now takes effect.
  AllocateScrollback();
  EXPECT_EQ(scrollbackBuffer.capacity, 65535);
  EXPECT_EQ(scrollbackBuffer.count, 0);
  EXPECT_EQ(scrollbackBuffer.firstPos, 1);
  EXPECT_EQ(scrollbackBuffer.nextPos, 1);
}

}  // namespace
