// The voice command dialects of the modems the modem line knows: ITU-T V.253, the default, and
// the differences of the older vendor sets it meets, chosen from the modem's identity (ATI,
// AT+GMI, AT+GMM). Where a modem's answers tell more than its name (an AT+VCID=1 refused, an
// AT+VTR answered ERROR), the line follows the answers; the table gives the order to try.
//
// The vendor facts come from the makers' published AT command references: Rockwell/Conexant
// chipsets and U.S. Robotics modems take caller ID as AT#CID=1 and may refuse V.253's AT+VCID,
// and list their sample formats with vendor numbers (128 and up) and names ("8-BIT LINEAR"), which
// the format list's parser reads; Lucent/Agere chipsets follow V.253.
#pragma once

#include <QString>

struct ModemDialect
{
    const char* m_pszName;
    // Caller ID on: the command to try first, then the other (empty: none).
    const char* m_pszCallerId;
    const char* m_pszCallerIdAlternative;
};

// The dialect of a modem from what its identity queries answered (any case).
const ModemDialect& modemDialectOf(const QString& identity);
