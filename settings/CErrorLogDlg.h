// CErrorLogDlg: the error-log viewer, opened from the options sheet.
//
// Show reads the log, runs the viewer and, after OK, writes back what the user kept together
// with every entry appended while the viewer was open (RewriteErrorLog); after Cancel the log is
// left as it was. A log that cannot be read is reported and left alone, without a viewer. The
// user removes parts of the text with Delete (nothing selected, or everything: the whole text),
// and saves the text shown, or its selection, to another file with Save As (without the log's
// final zero byte). Typing into the text changes only what Save As writes.
#pragma once

#include "uisupport/CContextHelpDialog.h"

#include <string>

class COptionsHost;
class CResourceModuleStack;

class CErrorLogDlg : public CContextHelpDialog
{
public:
    CErrorLogDlg(CWnd* pParent, COptionsHost* pHost, CResourceModuleStack& resources);

    // The whole sequence for the log at that path: read, view, write back.
    static void Show(CWnd* pParent, COptionsHost* pHost, CResourceModuleStack& resources,
                     const std::string& strPath);

    const DWORD* GetHelpIds() const override;

    // The log text the dialog keeps; written back on OK.
    std::string m_strText;
    // Where Save As starts: the log's own folder (the data directory).
    std::string m_strSaveFolder;

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void UpdateControls();
    void OnDelete();
    void OnSaveAs();

    COptionsHost* m_pHost;
    CResourceModuleStack& m_resources;
};
