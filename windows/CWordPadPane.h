// CWordPadPane: the text editor as its child window (CTextFrame) holds it: it makes the editor
// (CWordPadView) on the part's RTF file, shows it maximized, carries out the editing, font,
// word-wrap, import, export and printing commands with their enabling, keeps its document's
// modified flag with the text's, and when it goes (the text saved first) tells the viewer's
// frame that the document closed. A text that cannot be read is reported and its window closes
// again.
#pragma once

#include "platform/win/ui/CDocument.h"
#include "windows/CWordPadView.h"

#include <string>

class CComponentFrame;
class CResourceModuleStack;

class CWordPadPane : public CView
{
public:
    explicit CWordPadPane(const CResourceModuleStack& resources);
    ~CWordPadPane() override;

    QWidget* CreateWidget(QWidget* parent) override;
    void OnInitialUpdate() override;
    BOOL OnCommand(UINT nID) override;
    BOOL OnUpdateCommand(CCmdUI& update) override;

    CWordPadView& GetWordPadView() { return m_view; }
    void SetReadOnly(BOOL bReadOnly);
    // Writes the text to its file; FALSE (reported) when that failed.
    bool Save();
    // Saves a modified text; FALSE when that failed.
    bool QueryClose() { return m_view.QueryClose(); }

private:
    // The message viewer the pane's window stands in; null outside one.
    CComponentFrame* Viewer();
    // Where import and export start: the store's data directory (empty outside a viewer).
    std::string DataDirectory();
    void OnImport();
    void OnExport();
    void OnPrint(bool bDialog);
    void OnPrintPreview();

    const CResourceModuleStack& m_resources;
    CWordPadView m_view;
};
