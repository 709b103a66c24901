// CTextDocument: a message's text part as the text template opens it: the document of the
// editor's child window. The text itself, its file and its saving are the view's (CWordPadPane
// over CWordPadView and its CWordPadDoc); this document answers the viewer's frame: read-only
// outside Drafts and Fax on Demand, saved on request, and saved before the viewer closes (a
// save that fails keeps the viewer open, so the typed text is not lost). The template owns it.
#pragma once

#include "platform/win/ui/CComponentDocument.h"

class CResourceModuleStack;
class CWordPadPane;

class CTextDocument : public CComponentDocument
{
public:
    // The title comes from the resource modules.
    explicit CTextDocument(const CResourceModuleStack& resources) : m_resources(resources) {}

    BOOL OnSaveDocument(const std::string& path) override;
    // A text part is titled "Text" whatever its file is called.
    void SetTitle(const std::string& title) override;
    BOOL QuerySave() override;
    void SetReadOnly(BOOL bReadOnly) override;

private:
    CWordPadPane* Pane() const;

    const CResourceModuleStack& m_resources;
};
