// CT4Decoder: decodes one page of the old received-fax files (".kxx") from its CCITT T.4 bit
// stream into a 1-bit fax page, 1728 pels wide.
//
// The stream is read least significant bit first. It starts with an EOL; a page whose header
// asks for filler has four bytes of filler after every EOL, which are skipped, never decoded; a
// two-dimensionally coded page has a tag bit after every EOL but the first. Runs and modes are
// read through three code trees (white runs, black runs, two-dimensional modes) built once per
// process. A standard-resolution page comes out with every line twice, so every page is a fine
// page (204 x 196 dpi).
//
// Damaged data never leads outside the data or the page: every bit read is bounded by the data,
// a code that matches nothing in the run trees switches the colour and goes on, and one that
// matches nothing inside a horizontal mode, or a mode whose run would go back, abandons the rest
// of the line up to the next EOL. The page ends at the end of the data (its last four bytes are
// never decoded, unless the page has filler), or after 32,766 empty EOLs.
#pragma once

#include <QImage>
#include <cstddef>
#include <cstdint>

namespace kx {

struct T4PageCoding
{
    bool bFiller = false;         // four filler bytes follow every EOL
    bool bTwoDimensional = false; // a tag bit follows every EOL but the first
    bool bStandard = false;       // 98 lines an inch: every line is written twice
};

class CT4Decoder
{
public:
    static constexpr int kWidth = 1728;

    // The page, or a null image when not one line was finished.
    static QImage DecodePage(const std::uint8_t* data, std::size_t length,
                             const T4PageCoding& coding);
};

} // namespace kx
