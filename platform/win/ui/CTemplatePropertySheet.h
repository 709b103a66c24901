// CTemplatePropertySheet: a property sheet whose frame, buttons and page area come from a
// dialog template instead of the default arrangement (the panel's options sheet uses it).
//
// SetLayoutTemplate names the template and the control of it whose rectangle the pages fill;
// when the sheet is created, every item of the template becomes a control of the sheet (the
// buttons with the standard ids work as the sheet's OK, Cancel, Apply), placed in the start
// page's dialog units, the tab row goes directly above the page area, and the sheet takes the
// template's position and size relative to its parent, moved back onto the screen where it
// would stand off it. Without a layout template the sheet is an ordinary CPropertySheet.
#pragma once

#include "platform/win/ui/CDialogTemplateReader.h"
#include "platform/win/ui/CPropertySheet.h"

#include <memory>

class CTemplatePropertySheet : public CPropertySheet
{
public:
    CTemplatePropertySheet(UINT captionId, CWnd* pParent = nullptr, UINT selectPage = 0);
    ~CTemplatePropertySheet() override;

    // Reads the layout template from the current resource module, replacing any earlier one;
    // call before the sheet is created. FALSE when the template cannot be read (the sheet then
    // keeps the default layout).
    BOOL SetLayoutTemplate(WORD templateId, WORD pageAreaId);

protected:
    int OnCreate() override;

private:
    void PlaceSheet(const CDialogUnits& units);

    BOOL m_b3d = FALSE;
    std::unique_ptr<CDialogTemplateReader> m_pLayout;
    WORD m_wPageAreaId = 0;
};
