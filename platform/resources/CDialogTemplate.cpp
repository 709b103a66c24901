/*
 * Turns the bytes of a dialog template into a CDialogTemplate, or into a fault that tells which
 * part did not fit. Parse takes one reader from front to back through header, optional font and
 * items, so each step relies on the earlier ones having consumed exactly their bytes. readField
 * and readBox give nullopt on short data, and Parse stops there. One class table serves the
 * lookups in both directions, and Parse uses it to refuse items with an unknown class ordinal.
 */
#include "platform/resources/CDialogTemplate.h"

#include "platform/resources/CByteReader.h"

namespace {

// Sorted by ordinal: index i stands for 0x0080 + i, so a new order would change what stored
// templates mean.
constexpr const char* kPredefined[] = {"BUTTON",  "EDIT",      "STATIC",
                                       "LISTBOX", "SCROLLBAR", "COMBOBOX"};
constexpr WORD kFirstPredefined = 0x0080;

std::optional<DialogField> readField(CByteReader& reader)
{
    const std::size_t start = reader.Pos();
    const auto first = reader.ReadWord();
    if (!first)
        return std::nullopt;
    DialogField field;
    if (*first == 0)
        return field;
    if (*first == 0xFFFF) {
        const auto ordinal = reader.ReadWord();
        if (!ordinal)
            return std::nullopt;
        field.ordinal = *ordinal;
        return field;
    }
    // The word was already the first character of a string, so the reader goes back and reads it
    // again as text.
    reader.Seek(start);
    const auto text = reader.ReadWideString();
    if (!text)
        return std::nullopt;
    field.text = QString::fromStdU16String(*text);
    return field;
}

// Position and size in dialog units, as the header and every item store them.
struct Box
{
    std::int16_t x, y, cx, cy;
};

std::optional<Box> readBox(CByteReader& reader)
{
    // A failed read does not move the reader, so after one missing value the later ones are
    // missing too; testing the last covers all four.
    const auto x = reader.ReadShort();
    const auto y = reader.ReadShort();
    const auto cx = reader.ReadShort();
    const auto cy = reader.ReadShort();
    if (!cy)
        return std::nullopt;
    return Box{*x, *y, *cx, *cy};
}

kx::Failure<ResourceFault> bad(const std::string& what)
{
    return kx::fail(ResourceFault{ResourceError::Damaged, "dialog template: " + what});
}

} // namespace

QString DialogItem::ClassName() const
{
    // An ordinal wins over the text. An unknown one gives an empty name, which an item from Parse
    // cannot have.
    if (windowClass.ordinal) {
        const char* name = CDialogTemplate::PredefinedClassName(*windowClass.ordinal);
        return name ? QString::fromLatin1(name) : QString();
    }
    return windowClass.text;
}

const char* CDialogTemplate::PredefinedClassName(WORD ordinal)
{
    if (ordinal < kFirstPredefined || ordinal >= kFirstPredefined + std::size(kPredefined))
        return nullptr;
    return kPredefined[ordinal - kFirstPredefined];
}

WORD CDialogTemplate::PredefinedClassOrdinal(const QString& name)
{
    for (std::size_t i = 0; i < std::size(kPredefined); ++i)
        if (name.compare(QLatin1String(kPredefined[i]), Qt::CaseInsensitive) == 0)
            return static_cast<WORD>(kFirstPredefined + i);
    // No predefined class has ordinal 0, so it can stand for no match.
    return 0;
}

kx::Result<CDialogTemplate, ResourceFault> CDialogTemplate::Parse(const QByteArray& data)
{
    CByteReader reader(data.constData(), static_cast<std::size_t>(data.size()));
    CDialogTemplate t;
    const auto style = reader.ReadDword();
    // The extended form starts with the words 1 and 0xFFFF, which read here as the style
    // 0xFFFF0001.
    if (style && (*style & 0xFFFF) == 1 && (*style >> 16) == 0xFFFF)
        return kx::fail(ResourceFault{ResourceError::BadFormat,
                                      "dialog template: the extended form is not read"});
    const auto exStyle = reader.ReadDword();
    const auto count = reader.ReadWord();
    const auto box = readBox(reader);
    // A box needs 8 bytes and a failed read before it leaves at most 3, so having the box proves
    // that style, extended style and count were read.
    if (!box)
        return bad("header truncated");
    t.m_dwStyle = *style;
    t.m_dwExStyle = *exStyle;
    t.m_x = box->x, t.m_y = box->y, t.m_cx = box->cx, t.m_cy = box->cy;
    const auto menu = readField(reader);
    const auto windowClass = menu ? readField(reader) : std::nullopt;
    const auto title = windowClass ? readField(reader) : std::nullopt;
    if (!title || title->ordinal)
        return bad("menu, class or title does not fit");
    t.m_menu = *menu;
    t.m_windowClass = *windowClass;
    t.m_strTitle = title->text;
    // The font is stored only under this style bit; reading it otherwise would eat into the first
    // item.
    if (t.m_dwStyle & DS_SETFONT) {
        const auto points = reader.ReadWord();
        const auto face = points ? reader.ReadWideString() : std::nullopt;
        if (!face)
            return bad("font does not fit");
        t.m_bHasFont = true;
        t.m_wPointSize = *points;
        t.m_strTypeface = QString::fromStdU16String(*face);
    }

    for (WORD n = 0; n < *count; ++n) {
        const std::string where = "item " + std::to_string(n);
        DialogItem item;
        // From position 50 the reader moves to 52; at 52 it stays.
        if (!reader.Align(4))
            return bad(where + " lies beyond the end (count " + std::to_string(*count) + ")");
        const auto itemStyle = reader.ReadDword();
        const auto itemExStyle = reader.ReadDword();
        const auto itemBox = readBox(reader);
        const auto id = itemBox ? reader.ReadWord() : std::nullopt;
        if (!id)
            return bad(where + " truncated (count " + std::to_string(*count) + ")");
        item.style = *itemStyle;
        item.exStyle = *itemExStyle;
        item.x = itemBox->x, item.y = itemBox->y, item.cx = itemBox->cx, item.cy = itemBox->cy;
        item.id = *id;
        const auto itemClass = readField(reader);
        const auto text = itemClass ? readField(reader) : std::nullopt;
        if (!text)
            return bad(where + ": class or text does not fit");
        if (itemClass->IsEmpty() ||
            (itemClass->ordinal && !PredefinedClassName(*itemClass->ordinal)))
            return bad(where + ": no window class");
        item.windowClass = *itemClass;
        item.text = *text;
        const auto extra = reader.ReadWord();
        if (!extra)
            return bad(where + ": creation data does not fit");
        if (*extra != 0) {
            // The count includes its own two bytes: 6 means 4 more follow, and 1 is refused before
            // the subtraction could wrap round.
            if (*extra < 2 || *extra - 2u > reader.Remaining())
                return bad(where + ": creation data does not fit");
            item.creationData = QByteArray(reader.Here(), *extra - 2);
            reader.Skip(*extra - 2u);
        }
        t.m_items.push_back(std::move(item));
    }
    return t;
}
