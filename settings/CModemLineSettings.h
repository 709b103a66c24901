// CModemLineSettings: the voice modems' settings as the line pages open them: Configure on a
// modem's line shows its dialog (CModemLineDlg) over the modem line kind. Modems are found on the
// ports, not made by the user. Start-up makes one over its CModemLineKind and installs both.
#pragma once

#include "platform/line/CLineSettings.h"

class CModemLineKind;

class CModemLineSettings : public CLineSettings
{
public:
    explicit CModemLineSettings(CModemLineKind& modems);

    bool HasLine(const std::string& strLineName) const override;
    bool MakesNewLines() const override { return false; }
    std::optional<std::string> Configure(CWnd* pOwner, const std::string& strLineName) override;

private:
    CModemLineKind& m_modems;
};
