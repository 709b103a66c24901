// CRegisteredMessages: the user's table of registered window messages, shared by all of the
// user's processes through an SQLite file in the runtime directory. A name (without regard to
// case) gets the next free id from 0xC000 the first time any process registers it, inside one
// write transaction, so that two processes registering at once agree. Ids are cached per table
// file, which is read whole when first used; its connection stays open while the process uses
// the table, so that a registration costs its commit alone (not flushed: see Open).
// RegisterWindowMessage and GetRegisteredMessageName in WinApi.h call this.
#pragma once

#include "platform/base/CSqliteConnection.h"
#include "platform/base/WinTypes.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>

class CRegisteredMessages
{
public:
    static CRegisteredMessages& Instance();

    UINT Register(std::string_view name);
    // The id of a name that is registered already; nothing when it is not (nothing is stored).
    std::optional<UINT> Find(std::string_view name);
    std::optional<std::string> Name(UINT id);

private:
    // The cache belongs to one table file; a new runtime directory (tests) starts afresh.
    bool UseTable();
    // The open table of m_strPath; null when it cannot be opened (tried again next time).
    sqlite3* Table();
    void LoadAll();
    std::optional<UINT> Store(const std::string& folded, std::string_view name);
    std::optional<std::string> Load(UINT id);

    std::string m_strPath;
    kx::SqliteConnection m_db;
    std::map<std::string, UINT> m_ids;
    std::map<UINT, std::string> m_names;
};
