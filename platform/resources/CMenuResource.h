// A menu resource read into a tree of items.
//
// The payload is the standard menu template: a header of two WORDs (version 0, offset 0), then
// the items of the top level; an item is its flags (WORD), its command id (WORD, not present for a
// pop-up) and its zero-terminated UTF-16 text; a pop-up's items follow it; the flag MF_END marks
// the last item of a level. Parse checks every field against the data. The window layer turns the
// tree into a Qt menu.
#pragma once

#include "platform/base/Result.h"
#include "platform/base/WinTypes.h"
#include "platform/resources/ResourceError.h"

#include <QByteArray>
#include <QString>
#include <vector>

constexpr WORD MF_GRAYED = 0x0001;
constexpr WORD MF_CHECKED = 0x0008;
constexpr WORD MF_POPUP = 0x0010;
constexpr WORD MF_MENUBARBREAK = 0x0020;
constexpr WORD MF_MENUBREAK = 0x0040;
constexpr WORD MF_END = 0x0080;
constexpr WORD MF_HELP = 0x4000;

struct MenuItem
{
    WORD wFlags = 0;
    WORD wId = 0; // 0 for a pop-up and for a separator
    QString text; // empty for a separator; "&" marks the mnemonic
    std::vector<MenuItem> children;

    bool IsPopup() const { return (wFlags & MF_POPUP) != 0; }
    bool IsSeparator() const { return !IsPopup() && wId == 0 && text.isEmpty(); }
};

class CMenuResource
{
public:
    static kx::Result<CMenuResource, ResourceFault> Parse(const QByteArray& data);

    const std::vector<MenuItem>& Items() const { return m_items; }

private:
    std::vector<MenuItem> m_items;
};
