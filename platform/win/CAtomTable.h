// CAtomTable: the process's string atoms (GlobalAddAtom and friends in WinApi.h). Atoms run from
// 0xC000; a string is found without regard to case and counted, so it lasts until it has been
// deleted as often as it was added. Strings from other processes reach a window as an atom that
// the endpoint adds and the window deletes.
#pragma once

#include "platform/win/HWND.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>

class CAtomTable
{
public:
    static CAtomTable& Instance();

    static constexpr std::size_t kMaxText = 255;

    ATOM Add(std::string_view text);
    std::optional<std::string> Name(ATOM atom) const;
    bool Delete(ATOM atom);
    // How often an atom has been added and not yet deleted; 0 for no atom.
    int References(ATOM atom) const;
    std::size_t Size() const { return m_atoms.size(); }

private:
    struct Entry
    {
        std::string text;
        std::string folded;
        int count = 0;
    };
    std::map<ATOM, Entry> m_atoms;
};
