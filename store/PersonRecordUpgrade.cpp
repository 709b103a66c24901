/*
 * Turns a stored person record into the current layout, recognising the old layout by the record's
 * byte size alone. UpgradePersonRecord finds the row of kLayouts with that size and runs one Step
 * for each row after it, so a 3713-byte record becomes 3775 and then 3789 bytes long. A Step reads
 * the old bytes, writes into a zeroed record of the next size and takes the field positions from
 * the two rows. The rows must therefore stay in order from oldest to current, and whatever no copy
 * touches ends up zero.
 */
#include "store/PersonRecordUpgrade.h"

#include "resources/module/StoreIds.h"

#include <cstring>
#include <vector>

namespace L = AddrRecordLayout;

namespace {

// Where the fields of one size of the person record lie. Fields shown as address-book data in the
// layout tables are absent here: no step carries them over.
struct Field
{
    // Counted from the start of the record in Layout, but from the start of one telephone entry in
    // PhoneLayout.
    std::size_t offset;
    std::size_t width;
};

enum class PhoneKind
{
    Text,  // the oldest entries name their kind with a text
    Dword, // later ones with a code
};

struct PhoneLayout
{
    std::size_t size;
    Field country;
    Field area;
    Field number;
    Field text;
    Field kind;
    PhoneKind kindForm;
};

// One row of kLayouts. The numbers have to agree with each other: in the oldest size the
// telephones start at 2613, and 5 entries of 119 bytes end at 3208, where emailSelected begins.
// For the optional texts 0 can mean absent, since offset 0 is taken by the entry id.
struct Layout
{
    std::size_t size;
    bool narrowNumbers; // 16-bit numbers (oldest size)
    std::size_t fourTexts;
    std::size_t nameTexts;
    std::size_t shortText;
    Field smallText;
    std::size_t number1;
    std::size_t text1;
    std::size_t number2;
    std::size_t text2;
    std::size_t numbers3a;
    std::size_t text3;
    std::size_t fiveBytes;
    std::size_t numbers3b;
    std::size_t email;
    std::size_t emailSize;
    std::size_t phone;
    std::size_t phoneCount;
    PhoneLayout phoneLayout;
    std::size_t emailSelected;
    std::size_t selByte;
    std::size_t selected;
    std::size_t twoDwords; // 0: not in this size
    std::size_t textX;     // 0: not in this size
    std::size_t textY;     // 0: not in this size
};

// The pairs are offset and width, in the order country, area, number, text, kind. That is not the
// order in the entry: here the kind fills bytes 33 to 53 and the text follows at 54.
constexpr PhoneLayout kPhone119{119, {0, 5}, {5, 6}, {11, 22}, {54, 65}, {33, 21}, PhoneKind::Text};
constexpr PhoneLayout kPhone99{99, {0, 4}, {4, 4}, {8, 22}, {30, 65}, {95, 4}, PhoneKind::Dword};
constexpr PhoneLayout kPhone103{103, {0, 6}, {6, 6}, {12, 22}, {34, 65}, {99, 4}, PhoneKind::Dword};
constexpr PhoneLayout kPhone104{104,      {0, 6},   {6, 7},          {13, 22},
                                {35, 65}, {100, 4}, PhoneKind::Dword};

// clang-format off
constexpr Layout kLayouts[] = {
    {3223, true,   4, 328, 523, {526, 11}, 537, 539, 794, 796, 1051, 1057, 1312, 1317,
     1323, 258, 2613, 5, kPhone119, 3208, 3210, 3211,    0,    0,    0},
    {3551, false, 12, 336, 531, {534, 11}, 545, 549, 804, 808, 1063, 1075, 1330, 1335,
     1347, 279, 2742, 8, kPhone99,  3534, 3538, 3539, 3543,    0,    0},
    {3648, false, 12, 336, 531, {534, 11}, 545, 549, 804, 808, 1063, 1075, 1330, 1335,
     1347, 279, 2742, 8, kPhone103, 3566, 3570, 3571, 3575, 3583,    0},
    {3713, false, 12, 336, 531, {534, 11}, 545, 549, 804, 808, 1063, 1075, 1330, 1335,
     1347, 279, 2742, 8, kPhone103, 3566, 3570, 3571, 3575, 3583, 3648},
    {3775, false, 12, 336, 531, {596, 11}, 607, 611, 866, 870, 1125, 1137, 1392, 1397,
     1409, 279, 2804, 8, kPhone103, 3628, 3632, 3633, 3637, 3645, 3710},
    {3789, false, 12, 336, 531, {596, 17}, 613, 617, 872, 876, 1131, 1143, 1398, 1403,
     1415, 279, 2810, 8, kPhone104, 3642, 3646, 3647, 3651, 3659, 3724},
};
// clang-format on

constexpr std::size_t kEmailTextWidth = 129;
constexpr std::size_t kTextWidth = 65;

// Converts between two neighbouring rows. It keeps references to the source bytes, both rows and
// the name source, so these must outlive it. Run moves the result out, so an object serves for one
// Run.
class Step
{
public:
    Step(const std::vector<BYTE>& src, const Layout& from, const Layout& to,
         const KindNameSource& kindName)
        : m_src(src), m_dst(to.size, 0), m_from(from), m_to(to), m_kindName(kindName)
    {
    }

    std::vector<BYTE> Run()
    {
        CopyBytes(0, 0, 4); // entry id
        for (std::size_t i = 0; i < 4; ++i)
            CopyText(m_from.fourTexts + i * kTextWidth, m_to.fourTexts + i * kTextWidth, kTextWidth,
                     kTextWidth);
        for (std::size_t i = 0; i < 3; ++i)
            CopyText(m_from.nameTexts + i * kTextWidth, m_to.nameTexts + i * kTextWidth, kTextWidth,
                     kTextWidth);
        CopyText(m_from.shortText, m_to.shortText, 3, 3);
        // The last step widens this field from 11 to 17 bytes; the added bytes stay 0.
        CopyText(m_from.smallText.offset, m_to.smallText.offset, m_from.smallText.width,
                 m_to.smallText.width);
        CopyNumbers(m_from.number1, m_to.number1, 1);
        CopyText(m_from.text1, m_to.text1, 255, 255);
        CopyNumbers(m_from.number2, m_to.number2, 1);
        CopyText(m_from.text2, m_to.text2, 255, 255);
        CopyNumbers(m_from.numbers3a, m_to.numbers3a, 3);
        CopyText(m_from.text3, m_to.text3, 255, 255);
        CopyBytes(m_from.fiveBytes, m_to.fiveBytes, 5);
        CopyNumbers(m_from.numbers3b, m_to.numbers3b, 3);
        // Two texts of 129 bytes make up the 258 bytes carried for an entry. Where entries are 279
        // bytes long, the remaining 21 are not copied and stay 0.
        for (std::size_t i = 0; i < L::kEmailCount; ++i) {
            const std::size_t src = m_from.email + i * m_from.emailSize;
            const std::size_t dst = m_to.email + i * m_to.emailSize;
            CopyText(src, dst, kEmailTextWidth, kEmailTextWidth);
            CopyText(src + kEmailTextWidth, dst + kEmailTextWidth, kEmailTextWidth,
                     kEmailTextWidth);
        }
        // Runs over the old count: the oldest size has 5 telephones and the next one 8, so the
        // last three entries stay zeroed.
        for (std::size_t i = 0; i < m_from.phoneCount; ++i)
            CopyPhone(m_from.phone + i * m_from.phoneLayout.size,
                      m_to.phone + i * m_to.phoneLayout.size);
        CopyNumbers(m_from.emailSelected, m_to.emailSelected, 1);
        CopyBytes(m_from.selByte, m_to.selByte, 1);
        // The selection is a byte offset into the record, so a plain copy would point into the
        // wrong entry once entries move or change size.
        PutDword(m_to.selected, RemapSelection());
        // The two DWORDs behind the selection stay 0, as the zeroed record has them.
        if (m_from.textX != 0)
            CopyText(m_from.textX, m_to.textX, kTextWidth, kTextWidth);
        // Testing the old row is enough, because the sizes after one that has the text have it
        // too. Without the test, the entry id at offset 0 would be copied as text.
        if (m_from.textY != 0)
            CopyText(m_from.textY, m_to.textY, kTextWidth, kTextWidth);
        return std::move(m_dst);
    }

private:
    DWORD Dword(std::size_t offset) const
    {
        // Put together byte by byte, low byte first, because fields lie at unaligned offsets such
        // as 3539.
        DWORD value = 0;
        for (std::size_t i = 0; i < 4; ++i)
            value |= static_cast<DWORD>(m_src[offset + i]) << (8 * i);
        return value;
    }
    void PutDword(std::size_t offset, DWORD value)
    {
        for (std::size_t i = 0; i < 4; ++i)
            m_dst[offset + i] = static_cast<BYTE>(value >> (8 * i));
    }
    void CopyBytes(std::size_t src, std::size_t dst, std::size_t n)
    {
        std::memcpy(m_dst.data() + dst, m_src.data() + src, n);
    }
    // Up to the terminator, leaving room for one in the new field.
    void CopyText(std::size_t src, std::size_t dst, std::size_t srcWidth, std::size_t dstWidth)
    {
        const char* text = reinterpret_cast<const char*>(m_src.data() + src);
        // A source field without a terminator is read only to its width. At most dstWidth - 1
        // bytes are written into the zeroed record, so the new text is terminated: a country going
        // from 5 to 4 bytes keeps three characters.
        const std::size_t n = std::min(strnlen(text, srcWidth), dstWidth - 1);
        std::memcpy(m_dst.data() + dst, text, n);
    }
    // 16-bit numbers of the oldest size widen to 32 bits with their sign.
    void CopyNumbers(std::size_t src, std::size_t dst, std::size_t count)
    {
        for (std::size_t i = 0; i < count; ++i) {
            if (m_from.narrowNumbers) {
                // The signed type matters: bytes FE FF are -2 and must become FFFFFFFE, not
                // 0000FFFE.
                const auto narrow =
                    static_cast<std::int16_t>(m_src[src + 2 * i] | (m_src[src + 2 * i + 1] << 8));
                PutDword(dst + 4 * i, static_cast<DWORD>(static_cast<std::int32_t>(narrow)));
            } else {
                PutDword(dst + 4 * i, Dword(src + 4 * i));
            }
        }
    }
    void CopyPhone(std::size_t src, std::size_t dst)
    {
        const PhoneLayout& from = m_from.phoneLayout;
        const PhoneLayout& to = m_to.phoneLayout;
        CopyText(src + from.country.offset, dst + to.country.offset, from.country.width,
                 to.country.width);
        CopyText(src + from.area.offset, dst + to.area.offset, from.area.width, to.area.width);
        CopyText(src + from.number.offset, dst + to.number.offset, from.number.width,
                 to.number.width);
        CopyText(src + from.text.offset, dst + to.text.offset, from.text.width, to.text.width);
        // Only the first step, away from the oldest size, goes past this branch; later sizes
        // already hold the code.
        if (from.kindForm == PhoneKind::Dword) {
            PutDword(dst + to.kind.offset, Dword(src + from.kind.offset));
            return;
        }
        const char* text = reinterpret_cast<const char*>(m_src.data() + src + from.kind.offset);
        const std::string kind(text, strnlen(text, from.kind.width));
        // Also the result for a text that matches none of the three names, which makes it the same
        // as the home kind.
        DWORD code = 0;
        if (kind == KindName(IDS_KIND_FAX))
            code = 1;
        else if (kind == KindName(IDS_KIND_HOME))
            code = 0;
        else if (kind == KindName(IDS_KIND_BUSINESS_FAX))
            code = 2;
        PutDword(dst + to.kind.offset, code);
    }
    // The helper library's kind names, each as read into 32 characters.
    std::string KindName(UINT id) const
    {
        std::string name = m_kindName ? m_kindName(id) : std::string();
        if (name.size() > 31)
            name.resize(31);
        return name;
    }
    DWORD RemapSelection() const
    {
        // Four bytes wide even in the oldest size, unlike the e-mail flag read next, which has two
        // bytes there.
        const DWORD offset = Dword(m_from.selected);
        const bool email =
            m_from.narrowNumbers
                ? (m_src[m_from.emailSelected] | m_src[m_from.emailSelected + 1]) != 0
                : Dword(m_from.emailSelected) != 0;
        // Unsigned, so an offset before the first entry gives a large index, and index 0.
        if (email) {
            // Offset to index, then index to offset in the new row: 1581 in the oldest size is
            // (1581 - 1323) / 258 = 1 and becomes 1347 + 279 = 1626. An offset inside an entry is
            // rounded down to the entry's start.
            DWORD index =
                (offset - static_cast<DWORD>(m_from.email)) / static_cast<DWORD>(m_from.emailSize);
            if (index > 4)
                index = 0;
            return static_cast<DWORD>(m_to.email + m_to.emailSize * index);
        }
        // The third telephone of the oldest size, at 2851, has index 2 and becomes 2742 + 2 * 99 =
        // 2940; the following step turns that into 2742 + 2 * 103 = 2948.
        DWORD index = (offset - static_cast<DWORD>(m_from.phone)) /
                      static_cast<DWORD>(m_from.phoneLayout.size);
        if (index > 7)
            index = 0;
        return static_cast<DWORD>(m_to.phone + m_to.phoneLayout.size * index);
    }

    const std::vector<BYTE>& m_src;
    std::vector<BYTE> m_dst;
    const Layout& m_from;
    const Layout& m_to;
    const KindNameSource& m_kindName;
};

} // namespace

std::optional<std::array<BYTE, AddrRecordLayout::kSize>>
UpgradePersonRecord(std::span<const BYTE> stored, const KindNameSource& kindName)
{
    constexpr std::size_t count = std::size(kLayouts);
    // The count itself stands for "no row has this size".
    std::size_t step = count;
    for (std::size_t i = 0; i < count; ++i) {
        if (kLayouts[i].size == stored.size())
            step = i;
    }
    if (step == count)
        return std::nullopt;
    std::vector<BYTE> record(stored.begin(), stored.end());
    // Run builds its result in a buffer of its own, so record can be both source and target here.
    // A record already in the last row's size skips the loop and is returned unchanged.
    for (; step + 1 < count; ++step)
        record = Step(record, kLayouts[step], kLayouts[step + 1], kindName).Run();
    std::array<BYTE, AddrRecordLayout::kSize> result{};
    // Reads kSize bytes, so the last row of kLayouts must be at least that long.
    std::memcpy(result.data(), record.data(), result.size());
    return result;
}
