// CModemLineSettings: the voice modems' settings as the line pages open them: Configure on a
// modem's line shows its dialog (CModemLineDlg) over the modem line kind. Modems are found on the
// ports, not made by the user. Start-up makes one over its CModemLineKind and the program's
// resource modules (the dialog's texts) and installs both.
#pragma once

#include "platform/line/CLineSettings.h"

class CModemLineKind;
class CResourceModuleStack;

class CModemLineSettings : public CLineSettings
{
public:
    CModemLineSettings(CModemLineKind& modems, CResourceModuleStack& resources);

    bool HasLine(const std::string& strLineName) const override;
    bool MakesNewLines() const override { return false; }
    std::optional<std::string> Configure(CWnd* pOwner, const std::string& strLineName) override;

private:
    CModemLineKind& m_modems;
    CResourceModuleStack& m_resources;
};
