/*
 * Keeps a process-wide table of reference-counted names, each known by a 16-bit number. Add and
 * Delete must be paired: a name added twice stays until its second Delete.
 */
#include "platform/win/CAtomTable.h"

#include "platform/win/CWindowTable.h"

CAtomTable& CAtomTable::Instance()
{
    static CAtomTable table;
    return table;
}

ATOM CAtomTable::Add(std::string_view text)
{
    if (text.empty() || text.size() > kMaxText)
        return 0;
    const std::string folded = CWindowTable::FoldName(text);
    // Matching uses the folded form, but the entry keeps the spelling of the first Add, which Name
    // returns.
    for (auto& [atom, entry] : m_atoms) {
        if (entry.folded == folded) {
            ++entry.count;
            return atom;
        }
    }
    // The lowest free number: the table holds few atoms at a time.
    for (UINT candidate = 0xC000; candidate <= 0xFFFF; ++candidate) {
        const ATOM atom = static_cast<ATOM>(candidate);
        if (!m_atoms.contains(atom)) {
            m_atoms.emplace(atom, Entry{std::string(text), folded, 1});
            return atom;
        }
    }
    return 0;
}

std::optional<std::string> CAtomTable::Name(ATOM atom) const
{
    const auto it = m_atoms.find(atom);
    if (it == m_atoms.end())
        return std::nullopt;
    return it->second.text;
}

bool CAtomTable::Delete(ATOM atom)
{
    const auto it = m_atoms.find(atom);
    if (it == m_atoms.end())
        return false;
    if (--it->second.count == 0)
        m_atoms.erase(it);
    return true;
}

int CAtomTable::References(ATOM atom) const
{
    const auto it = m_atoms.find(atom);
    return it == m_atoms.end() ? 0 : it->second.count;
}
