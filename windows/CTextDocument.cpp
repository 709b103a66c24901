/*
 * Passes the viewer's requests to save, close or lock the text on to the editor pane, which does
 * the work. The pane is looked up at each request, and each method copes with its absence.
 */
#include "windows/CTextDocument.h"

#include "resources/module/StoreIds.h"
#include "windows/CWordPadPane.h"
#include "windows/CWordPadView.h"
#include "windows/ResourceText.h"

CWordPadPane* CTextDocument::Pane() const
{
    return dynamic_cast<CWordPadPane*>(GetFirstView());
}

BOOL CTextDocument::OnSaveDocument(const std::string& /*path*/)
{
    CWordPadPane* pane = Pane();
    if (!pane || !pane->Save())
        return FALSE;
    // The flag is cleared only after the pane has saved, so a failed save leaves the document
    // marked as modified.
    SetModifiedFlag(FALSE);
    return TRUE;
}

void CTextDocument::SetTitle(const std::string& /*title*/)
{
    CComponentDocument::SetTitle(LoadResourceText(m_resources, IDS_TEXT_SINGLE_PART));
}

BOOL CTextDocument::QuerySave()
{
    CWordPadPane* pane = Pane();
    // Without a pane there is no text to lose, so closing is allowed, whereas saving without one
    // counts as failed.
    return !pane || pane->QueryClose() ? TRUE : FALSE;
}

void CTextDocument::SetReadOnly(BOOL bReadOnly)
{
    if (CWordPadPane* pane = Pane())
        pane->SetReadOnly(bReadOnly);
}
