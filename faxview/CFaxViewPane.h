// CFaxViewPane: the fax view as its child window (CFaxFrame) holds it: it makes the view widget
// on the document, shows the first page maximized in the viewer, hands the frame's commands and
// their updates to the view, and tells the viewer (CFaxDocumentHost, when the viewer's frame is
// one) of saves and of its going. The child window owns it; the document template makes it.
#pragma once

#include "platform/win/ui/CDocument.h"

class CFaxDocument;
class CFaxDocumentHost;
class CFaxView;

class CFaxViewPane : public CView
{
public:
    CFaxViewPane() = default;
    ~CFaxViewPane() override;

    QWidget* CreateWidget(QWidget* parent) override;
    void OnInitialUpdate() override;
    BOOL OnCommand(UINT nID) override;
    BOOL OnUpdateCommand(CCmdUI& update) override;

    CFaxView* GetFaxView() const { return m_pView; }
    CFaxDocument* GetFaxDocument() const;

private:
    CFaxDocumentHost* Host() const;

    CFaxView* m_pView = nullptr;
};
