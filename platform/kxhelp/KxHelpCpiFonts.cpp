// The skinned controls' fonts: a table per skin in the registry, with a default.
#include "platform/kxhelp/kxhelpCpiFonts.h"

#include "platform/kxhelp/KxHelpHives.h"
#include "platform/kxhelp/kxhelp.h"

#include <QFont>
#include <QStringList>
#include <map>
#include <memory>

namespace {

// The uses field counts the creations not yet matched by a destruction. An entry stays in the
// table at zero, so its address does not change when the font is created again.
struct FontEntry
{
    QFont font;
    int uses = 0;
};

std::map<int, std::unique_ptr<FontEntry>>& fonts()
{
    static std::map<int, std::unique_ptr<FontEntry>> table;
    return table;
}

QFont defaultFont()
{
    QFont font(QStringLiteral("Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    return font;
}

// An entry "family,pixel height[,bold]"; the default font for one that does not read.
QFont fontOf(const std::string& strEntry)
{
    // Splitting an empty text still yields one empty part, so parts[0] exists. "Arial, 13, Bold"
    // gives a bold font of 13 pixels; "Arial" alone has no height and gives the default font.
    const QStringList parts = QString::fromStdString(strEntry).split(QLatin1Char(','));
    bool bHeight = false;
    const int height = parts.size() >= 2 ? parts[1].trimmed().toInt(&bHeight) : 0;
    if (parts[0].trimmed().isEmpty() || !bHeight || height <= 0)
        return defaultFont();
    QFont font(parts[0].trimmed());
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(height);
    font.setBold(parts.size() >= 3 &&
                 parts[2].trimmed().compare(QLatin1String("bold"), Qt::CaseInsensitive) == 0);
    return font;
}

// The current skin's font table by number, read whole: the panel asks for a font per control.
using FontTable = std::map<std::string, QFont>;

FontTable readFontTable()
{
    FontTable table;
    const auto strSkin = kxhelpGetCurrentCpiName();
    kx::CRegistry* pMachine = kx::kxhelp::hive(kx::Hive::Machine);
    if (!strSkin || !pMachine)
        return table;
    const std::string strKey =
        kx::kxhelp::joinKey(kxhelpGetProductKey(), "CPI\\" + *strSkin + "\\Fonts");
    const auto names = pMachine->valueNames(strKey);
    if (!names)
        return table;
    // Names are lower-cased for the lookup; if two then coincide, emplace keeps the first.
    for (const std::string& strName : names.value()) {
        if (const auto entry = pMachine->getString(strKey, strName))
            table.emplace(QString::fromStdString(strName).toLower().toStdString(),
                          fontOf(entry.value()));
    }
    return table;
}

QFont readFont(int nFont)
{
    static kx::kxhelp::HiveCache<FontTable> s_table;
    const FontTable& table = s_table.get(readFontTable);
    // The number is matched as plain decimal text: font 7 finds the value "7" but not "07".
    const auto it = table.find(std::to_string(nFont));
    return it != table.end() ? it->second : defaultFont();
}

} // namespace

const QFont* kxhelpCreateCpiFont(int nFont)
{
    auto& slot = fonts()[nFont];
    if (!slot)
        slot = std::make_unique<FontEntry>();
    // The registry is consulted only when the count leaves zero. While a font is in use it keeps
    // its look, even if the skin changes; the new skin's font appears once every user has
    // destroyed it and one creates it again.
    if (slot->uses++ == 0)
        slot->font = readFont(nFont);
    return &slot->font;
}

BOOL kxhelpDestroyCpiFont(int nFont)
{
    const auto it = fonts().find(nFont);
    // A destruction without a matching creation is refused, which keeps the count from going
    // negative.
    if (it == fonts().end() || it->second->uses == 0)
        return FALSE;
    --it->second->uses;
    return TRUE;
}
