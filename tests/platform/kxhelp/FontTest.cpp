/*
 * Checks that a font is stored by name as exactly 60 bytes and comes back unchanged, and that an
 * unknown name or another length gives no font.
 */
#include "KxHelpFixture.h"

TEST_F(KxHelpTest, FontsKeepTheirSixtyBytesByName)
{
    std::array<BYTE, 60> font{};
    for (std::size_t i = 0; i < font.size(); ++i)
        font[i] = static_cast<BYTE>(i * 7);
    EXPECT_FALSE(kxhelpGetFont("FaxMarkup"));
    ASSERT_TRUE(kxhelpSetFont("FaxMarkup", font));
    EXPECT_FALSE(kxhelpGetFont("Other"));
    EXPECT_EQ(kxhelpGetFont("FaxMarkup"), font);
    // A value of another size is not a font.
    const BYTE shortValue[4] = {1, 2, 3, 4};
    kxhelpSetRegistryUserBinary("Fonts", "Broken", shortValue);
    EXPECT_FALSE(kxhelpGetFont("Broken"));
}
