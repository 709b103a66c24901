// The memory blocks of the framework's messages: the dial request's layout, and texts read back
// within their field and the block whatever the block holds.
#include "platform/media/QRVBlock.h"

#include <gtest/gtest.h>

TEST(QRVBlock, ADialRequestHoldsItsFourTextsTerminatedAtTheirOffsets)
{
    const std::string longNumber(100, '5');
    const WPARAM handle = QRVBlock::AllocDialRequest(longNumber, "Dialer", "Ada Lovelace", "hi");
    const std::vector<BYTE>* block = QRVBlock::Lock(handle);
    ASSERT_NE(block, nullptr);
    ASSERT_EQ(block->size(), QRVBlock::kDialRequestSize);
    struct Field
    {
        std::size_t offset, room;
        std::string text;
    };
    const Field fields[] = {
        {QRVBlock::kDialDestinationOffset, 80, std::string(79, '5')}, // cut, room for the end
        {QRVBlock::kDialAppNameOffset, 40, "Dialer"},
        {QRVBlock::kDialCalledPartyOffset, 40, "Ada Lovelace"},
        {QRVBlock::kDialCommentOffset, 80, "hi"},
    };
    for (const Field& f : fields) {
        SCOPED_TRACE(f.text);
        EXPECT_EQ((*block)[f.offset + f.room - 1], 0);
        EXPECT_EQ(QRVBlock::ReadText(*block, f.offset, f.room), f.text);
    }
    QRVBlock::Free(handle);
    EXPECT_EQ(QRVBlock::Lock(handle), nullptr);
}

TEST(QRVBlock, TextsAreReadWithinTheirFieldAndTheBlock)
{
    const std::vector<BYTE> block = {'a', 'b', 'c', 'd', 0, 'e', 'f'};
    EXPECT_EQ(QRVBlock::ReadText(block, 0, 80), "abcd");
    EXPECT_EQ(QRVBlock::ReadText(block, 1, 2), "bc");  // no terminator within the field
    EXPECT_EQ(QRVBlock::ReadText(block, 5, 80), "ef"); // no terminator before the block's end
    EXPECT_EQ(QRVBlock::ReadText(block, 7, 80), "");
    EXPECT_EQ(QRVBlock::ReadText(block, 400, 80), "");
}
