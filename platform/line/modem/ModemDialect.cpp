/*
 * Picks a dialect by searching the identity for known words, row by row, and falls back to V.253.
 * The result refers to a constant table, so callers may keep the reference.
 */
#include "platform/line/modem/ModemDialect.h"

#include <array>
#include <iterator>

namespace {

struct Entry
{
    std::array<const char*, 4> m_keys; // words of the identity, any of which picks the dialect
    ModemDialect m_dialect;
};

constexpr ModemDialect kV253{"V.253", "AT+VCID=1", "AT#CID=1"};

constexpr Entry kEntries[] = {
    {{"CONEXANT", "ROCKWELL", "CX930", nullptr}, {"Rockwell/Conexant", "AT#CID=1", "AT+VCID=1"}},
    {{"U.S. ROBOTICS", "USROBOTICS", "USR", "SPORTSTER"},
     {"U.S. Robotics", "AT#CID=1", "AT+VCID=1"}},
    {{"LUCENT", "AGERE", "LT WINMODEM", nullptr}, {"Lucent/Agere", "AT+VCID=1", "AT#CID=1"}},
};

} // namespace

const ModemDialect& modemDialectOf(const QString& identity)
{
    const QString upper = identity.toUpper();
    // The first row with a match wins. Keys must be upper case, as the identity is, and nullptr
    // fills up shorter rows.
    for (const Entry& entry : kEntries)
        for (const char* key : entry.m_keys)
            if (key && upper.contains(QLatin1String(key)))
                return entry.m_dialect;
    return kV253;
}
