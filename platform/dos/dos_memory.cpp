// The pool is a count of free paragraphs; each block is host memory of its own, known by
// its address so that a free of anything else is refused as MS-DOS refuses it.
#include "platform/dos/dos_memory.h"

#include <algorithm>
#include <map>
#include <memory>

namespace platform {
namespace {

struct Block {
  std::unique_ptr<uint8_t[]> storage;
  uint16_t paragraphs;
};

struct DosMemory {
  uint32_t freeParagraphs = kFreeParagraphs;
  std::map<uint8_t*, Block> blocks;
};
DosMemory memory;

}  // namespace

int DosAllocate(uint16_t paragraphs, uint8_t*& block, uint16_t& largestFree) {
  if (paragraphs > memory.freeParagraphs) {
    largestFree = uint16_t(std::min<uint32_t>(memory.freeParagraphs, 0xFFFF));
    return kNotEnoughMemory;
  }
  // A block of 0 paragraphs is still a block with an address of its own.
  auto storage = std::make_unique<uint8_t[]>(std::max<size_t>(1, paragraphs * kParagraphBytes));
  block = storage.get();
  memory.blocks[block] = Block{std::move(storage), paragraphs};
  memory.freeParagraphs -= paragraphs;
  return 0;
}

int DosFree(uint8_t* block) {
  auto found = memory.blocks.find(block);
  if (found == memory.blocks.end()) return kInvalidBlock;
  memory.freeParagraphs += found->second.paragraphs;
  memory.blocks.erase(found);
  return 0;
}

void ResetDosMemory(uint32_t freeParagraphs) {
  memory.blocks.clear();
  memory.freeParagraphs = freeParagraphs;
}

}  // namespace platform
