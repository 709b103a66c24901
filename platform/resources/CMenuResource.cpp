/*
 * Reads a menu template depth first into nested MenuItem vectors. Each level shares the one
 * reader, so a pop-up's children must be consumed completely before its next sibling can be read.
 * A failure at any depth makes Parse return a fault, not a partial tree.
 */
#include "platform/resources/CMenuResource.h"

#include "platform/resources/CByteReader.h"

namespace {

// Pop-ups deeper than this are refused rather than followed, so that a damaged template cannot
// exhaust the stack.
constexpr int kMaxDepth = 16;

bool readLevel(CByteReader& reader, std::vector<MenuItem>& items, int depth)
{
    // The top level has depth 0, so depth 16 is still read and 17 is refused.
    if (depth > kMaxDepth)
        return false;
    for (;;) {
        MenuItem item;
        const auto flags = reader.ReadWord();
        if (!flags)
            return false;
        item.wFlags = *flags;
        if (!item.IsPopup()) {
            const auto id = reader.ReadWord();
            if (!id)
                return false;
            item.wId = *id;
        }
        const auto text = reader.ReadWideString();
        if (!text)
            return false;
        item.text = QString::fromStdU16String(*text);
        if (item.IsPopup() && !readLevel(reader, item.children, depth + 1))
            return false;
        // MF_END on a pop-up ends the level holding it, not its children, whose own last item
        // carries the flag.
        const bool last = (item.wFlags & MF_END) != 0;
        items.push_back(std::move(item));
        if (last)
            return true;
    }
}

} // namespace

kx::Result<CMenuResource, ResourceFault> CMenuResource::Parse(const QByteArray& data)
{
    CByteReader reader(data.constData(), static_cast<std::size_t>(data.size()));
    const auto version = reader.ReadWord();
    const auto offset = reader.ReadWord();
    CMenuResource menu;
    if (!version || !offset || *version != 0 || !reader.Skip(*offset) ||
        !readLevel(reader, menu.m_items, 0))
        return kx::fail(ResourceFault{ResourceError::BadFormat, "menu template"});
    return menu;
}
