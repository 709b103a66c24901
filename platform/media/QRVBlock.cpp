/*
 * Keeps message blocks in one process-wide map from handle to bytes. The typed Alloc functions lay
 * their texts out in a zeroed block and pass it to Alloc, which takes the next handle. A block
 * stays until Free or FreeAll. Nothing here locks the map, so callers on several threads would
 * have to take turns.
 */
#include "platform/media/QRVBlock.h"

#include <algorithm>
#include <map>

namespace {

struct Blocks
{
    std::map<WPARAM, std::vector<BYTE>> blocks;
    WPARAM next = 0x10000;
};

Blocks& blocks()
{
    static Blocks instance;
    return instance;
}

// The block must be zeroed already, as no terminator is written, and size must be at least 1 or
// the subtraction wraps. Longer text is cut: a caller's number has 132 - 4 = 128 bytes, so 127
// characters fit.
void copyString(std::vector<BYTE>& block, std::size_t offset, std::size_t size,
                std::string_view text)
{
    const std::size_t n = std::min(text.size(), size - 1); // room for the terminator
    std::copy_n(text.begin(), n, block.begin() + static_cast<std::ptrdiff_t>(offset));
}

} // namespace

WPARAM QRVBlock::Alloc(std::vector<BYTE> bytes)
{
    Blocks& b = blocks();
    const WPARAM handle = b.next++;
    b.blocks.emplace(handle, std::move(bytes));
    return handle;
}

WPARAM QRVBlock::AllocCallerId(std::string_view number, std::string_view name)
{
    std::vector<BYTE> block(kCallerIdSize, 0);
    copyString(block, kCallerNumberOffset, kCallerNameOffset - kCallerNumberOffset, number);
    copyString(block, kCallerNameOffset, kCallerIdSize - kCallerNameOffset, name);
    return Alloc(std::move(block));
}

WPARAM QRVBlock::AllocString(std::string_view text)
{
    std::vector<BYTE> block(text.size() + 1, 0);
    copyString(block, 0, block.size(), text);
    return Alloc(std::move(block));
}

WPARAM QRVBlock::AllocDialRequest(std::string_view destination, std::string_view appName,
                                  std::string_view calledParty, std::string_view comment)
{
    std::vector<BYTE> block(kDialRequestSize, 0);
    copyString(block, kDialDestinationOffset, kDialAppNameOffset, destination);
    copyString(block, kDialAppNameOffset, kDialCalledPartyOffset - kDialAppNameOffset, appName);
    copyString(block, kDialCalledPartyOffset, kDialCommentOffset - kDialCalledPartyOffset,
               calledParty);
    copyString(block, kDialCommentOffset, kDialRequestSize - kDialCommentOffset, comment);
    return Alloc(std::move(block));
}

std::string QRVBlock::ReadText(const std::vector<BYTE>& block, std::size_t offset, std::size_t room)
{
    // This check also keeps the subtraction below from wrapping. For a block cut to 100 bytes,
    // offset 80 and room 40 search only the 20 bytes left.
    if (offset >= block.size())
        return {};
    const auto first = block.begin() + static_cast<std::ptrdiff_t>(offset);
    const auto limit = first + static_cast<std::ptrdiff_t>(std::min(room, block.size() - offset));
    return std::string(first, std::find(first, limit, BYTE{0}));
}

const std::vector<BYTE>* QRVBlock::Lock(WPARAM handle)
{
    // The pointer stays good while other blocks come and go, but not past the freeing of this one.
    auto it = blocks().blocks.find(handle);
    return it == blocks().blocks.end() ? nullptr : &it->second;
}

void QRVBlock::Free(WPARAM handle)
{
    blocks().blocks.erase(handle);
}

void QRVBlock::FreeAll()
{
    blocks().blocks.clear();
}

std::size_t QRVBlock::Count()
{
    return blocks().blocks.size();
}
