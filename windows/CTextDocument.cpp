#include "windows/CTextDocument.h"

#include "windows/CWordPadPane.h"
#include "windows/CWordPadView.h"

CWordPadPane* CTextDocument::Pane() const
{
    return dynamic_cast<CWordPadPane*>(GetFirstView());
}

BOOL CTextDocument::OnSaveDocument(const std::string& /*path*/)
{
    CWordPadPane* pane = Pane();
    if (!pane || !pane->Save())
        return FALSE;
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CTextDocument::QuerySave()
{
    CWordPadPane* pane = Pane();
    return !pane || pane->QueryClose() ? TRUE : FALSE;
}

void CTextDocument::SetReadOnly(BOOL bReadOnly)
{
    if (CWordPadPane* pane = Pane())
        pane->SetReadOnly(bReadOnly);
}
