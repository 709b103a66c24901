#include "KxHelpFixture.h"

#include <cstring>

TEST_F(KxHelpTest, FontsKeepTheirSixtyBytesByName)
{
    LOGFONT font{};
    font.lfHeight = -21;
    font.lfWeight = 700;
    font.lfItalic = 1;
    std::strcpy(font.lfFaceName, "DejaVu Serif");
    LOGFONT read{};
    read.lfHeight = 5;
    EXPECT_FALSE(kxhelpGetFont("FaxMarkup", &read, sizeof(read)));
    EXPECT_EQ(read.lfHeight, 5);
    ASSERT_TRUE(kxhelpSetFont("FaxMarkup", &font, sizeof(font)));
    EXPECT_FALSE(kxhelpGetFont("Other", &read, sizeof(read)));
    ASSERT_TRUE(kxhelpGetFont("FaxMarkup", &read, sizeof(read)));
    EXPECT_EQ(std::memcmp(&read, &font, sizeof(font)), 0);
    EXPECT_FALSE(kxhelpGetFont("FaxMarkup", &read, 40));
    // A value of another size is not a font.
    const BYTE shortValue[4] = {1, 2, 3, 4};
    kxhelpSetRegistryUserBinary("Fonts", "Broken", shortValue);
    EXPECT_FALSE(kxhelpGetFont("Broken", &read, sizeof(read)));
}
