// CPersonDlg: edits one person of the phone book: first and last name, eight telephone entries
// (label, country and area code, number, kind) and five e-mail entries (label, address).
//
// The caller hands in a person record (a new one: id -1) and, after IDOK, takes it back with
// the edited fields; everything the dialog does not show stays as it was. A telephone entry's
// kind is written only when the user chose another one. OK needs a first or a last name. Texts
// too long for their fields are cut on a character boundary. The chosen entry stays chosen
// while it has a number; otherwise the first telephone entry with a number becomes the choice.
#pragma once

#include "platform/addrbook/AddrRecord.h"
#include "uisupport/CContextHelpDialog.h"

class CResourceModuleStack;

class CPersonDlg : public CContextHelpDialog
{
public:
    // The entries' kinds are named by texts of the resource modules.
    CPersonDlg(const CResourceModuleStack& resources, const ADDR_RECORD& record,
               CWnd* pParent = nullptr);

    const DWORD* GetHelpIds() const override;
    const ADDR_RECORD& GetRecord() const { return m_record; }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    const CResourceModuleStack& m_resources;
    ADDR_RECORD m_record;
};
