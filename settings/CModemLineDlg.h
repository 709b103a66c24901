// CModemLineDlg: the settings of one voice modem, from the line page's Configure on a modem's
// line: its port, the port's speed, commands of the user's own after the reset, the country code
// for AT+GCI, and the running line's state, which the dialog follows while it is open.
//
// OK checks the fields (a port, a speed the port can take, one line of printable characters for
// the commands, at most two hexadecimal digits for the country) and stores them through the modem
// line kind, which has the lines made again with them; a store that fails is reported and keeps
// the dialog open.
#pragma once

#include "platform/line/modem/CModemLineKind.h"
#include "uisupport/CContextHelpDialog.h"

class CResourceModuleStack;

class CModemLineDlg : public CContextHelpDialog
{
public:
    CModemLineDlg(CModemLineKind& modems, ModemSettings modem, CResourceModuleStack& resources,
                  CWnd* pParent = nullptr);

    const DWORD* GetHelpIds() const override;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;

private:
    void ShowState();

    CModemLineKind& m_modems;
    ModemSettings m_modem;
    CResourceModuleStack& m_resources;
};
