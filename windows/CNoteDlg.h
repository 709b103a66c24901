// CNoteDlg: edits the note that goes with an outgoing fax (the recipient dialog's Note button).
// The caller sets m_strNote, runs the dialog modally and takes the text back after IDOK; the
// note holds at most 255 characters.
#pragma once

#include "uisupport/CContextHelpDialog.h"

#include <string>

class CNoteDlg : public CContextHelpDialog
{
public:
    static constexpr int kMaxNoteChars = 255;

    explicit CNoteDlg(CWnd* pParent = nullptr);

    const DWORD* GetHelpIds() const override;

    std::string m_strNote;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
};
