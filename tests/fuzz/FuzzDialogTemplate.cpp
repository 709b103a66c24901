// Dialog templates as a module holds them. A template that parses holds exactly the items its
// count says, each with the fields read from the data.
#include "platform/resources/CDialogTemplate.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto parsed = CDialogTemplate::Parse(kx::fuzz::Bytes(data, size));
    if (!parsed)
        return 0;
    // The item count is the WORD after the style and extended style.
    WORD count = 0;
    kx::fuzz::Expect(size >= 10, "a parsed template has a header");
    std::memcpy(&count, data + 8, sizeof count);
    kx::fuzz::Expect(parsed.value().m_items.size() == count,
                     "a parsed template holds as many items as it says");
    kx::fuzz::Expect(parsed.value().m_bHasFont == ((parsed.value().m_dwStyle & DS_SETFONT) != 0),
                     "a template has a font exactly when its style says so");
    return 0;
}
