// CSoftStateTables: the voice menu's records, in the three tables the menu searches in order:
// the voice mail (a caller picks a mailbox and leaves a message, with a fax if wanted), the
// mailbox owner's menus (playback, forwarding, greeting and code settings) and the answering
// machine.
//
// The tables are built once, from a short description of each record, and checked field by
// field (Check) before the menu may use them; a record that names a target no table holds, an
// unknown action parameter, or two actions in one slot is a problem of the tables. CStateSoft
// searches them with Find.
#pragma once

#include "calls/SoftStateRecord.h"

#include <array>
#include <string>
#include <vector>

using SoftTable = std::vector<SOFT_STATE_RECORD>;
using SoftTables = std::array<SoftTable, 3>;

class CSoftStateTables
{
public:
    // The system's own tables: voice mail, owner, answering machine. Built and checked on the
    // first use.
    static const SoftTables& Standard();

    // The first record with the id, searching the tables in order; null when none has it.
    static const SOFT_STATE_RECORD* Find(const SoftTables& tables, std::int32_t id);

    // What is wrong with the tables, one line per problem; empty when every record is sound.
    static std::vector<std::string> Check(const SoftTables& tables);
};
