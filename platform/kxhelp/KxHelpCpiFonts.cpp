// The skinned controls' fonts: a table per skin in the registry, with a default.
#include "platform/kxhelp/kxhelpCpiFonts.h"

#include "platform/kxhelp/kxhelp.h"

#include <QFont>
#include <QStringList>
#include <map>
#include <memory>

namespace {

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

QFont readFont(int nFont)
{
    const auto strSkin = kxhelpGetCurrentCpiName();
    if (!strSkin)
        return defaultFont();
    const auto entry =
        kxhelpGetRegistryLocalString("CPI\\" + *strSkin + "\\Fonts", std::to_string(nFont));
    if (!entry)
        return defaultFont();
    const QStringList parts = QString::fromStdString(*entry).split(QLatin1Char(','));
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

} // namespace

const QFont* kxhelpCreateCpiFont(int nFont)
{
    auto& slot = fonts()[nFont];
    if (!slot)
        slot = std::make_unique<FontEntry>();
    if (slot->uses++ == 0)
        slot->font = readFont(nFont);
    return &slot->font;
}

BOOL kxhelpDestroyCpiFont(int nFont)
{
    const auto it = fonts().find(nFont);
    if (it == fonts().end() || it->second->uses == 0)
        return FALSE;
    --it->second->uses;
    return TRUE;
}
