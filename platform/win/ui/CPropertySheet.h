// CPropertySheet: a window of property pages with a tab row, or a wizard.
//
// The sheet shows one page at a time in its page area. As a tabbed sheet it has OK, Cancel and
// Apply: a tab change or OK first asks the current page (OnKillActive), so a page whose values
// do not validate keeps the sheet on it and open; OK then applies every page that was shown and
// ends with IDOK; Apply applies them and stays; Cancel resets them and ends with IDCANCEL. In
// wizard mode it has Back, Next (or Finish) and Cancel instead of tabs, SetWizardButtons decides
// which are enabled, and Finish ends with ID_WIZFINISH. Next and Back both ask the page being
// left (OnKillActive) before they move; the page they move to may send the wizard on to another
// page (OnWizardActivate), and that one further. Cancel first asks the page shown
// (OnQueryCancel), which may keep the sheet open.
//
// The sheet lays itself out from the sizes of its pages' templates, with the start page's dialog
// units; CTemplatePropertySheet takes its layout from a template instead (OnCreate). Pages belong
// to the caller; each page's window is created the first time it is shown.
#pragma once

#include "platform/win/ui/CDialogUnits.h"
#include "platform/win/ui/CWidgetWnd.h"
#include "platform/win/ui/DialogConstants.h"

#include <string>
#include <utility>
#include <vector>

class CPropertyPage;
class QTabBar;

inline constexpr int ID_APPLY_NOW = 0x3021;
inline constexpr int ID_WIZBACK = 0x3023;
inline constexpr int ID_WIZNEXT = 0x3024;
inline constexpr int ID_WIZFINISH = 0x3025;
// The tab row's control id.
inline constexpr WORD kTabRowId = 301;

inline constexpr DWORD PSWIZB_BACK = 0x1;
inline constexpr DWORD PSWIZB_NEXT = 0x2;
inline constexpr DWORD PSWIZB_FINISH = 0x4;
inline constexpr DWORD PSWIZB_DISABLEDFINISH = 0x8;

class CPropertySheet : public CWidgetWnd
{
public:
    CPropertySheet(UINT captionId, CWnd* pParent = nullptr, UINT selectPage = 0);
    CPropertySheet(std::string caption, CWnd* pParent, UINT selectPage);
    ~CPropertySheet() override;

    void AddPage(CPropertyPage* page);
    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    CPropertyPage* GetPage(int index) const;
    CPropertyPage* GetActivePage() const { return GetPage(m_nActive); }
    // Leaves the current page (which may refuse) and shows the page of that index.
    BOOL SetActivePage(int index);
    QTabBar* GetTabControl() const { return m_pTabRow; }
    QWidget* GetDlgItem(int id) const;

    void SetWizardMode() { m_bWizard = true; }
    void SetWizardButtons(DWORD flags);

    // Modeless: creates the sheet's window and shows it.
    BOOL Create(CWnd* pParent = nullptr);
    // Modal: IDOK, IDCANCEL or ID_WIZFINISH; -1 when the sheet could not be created.
    INT_PTR DoModal();
    void EndDialog(int nResult);
    bool IsEnded() const { return m_bEnded; }

    // A page's modified flag changed: Apply follows.
    void PageModified();

    // The buttons a sheet without a layout template makes, as id and text: OK, Cancel and Apply,
    // or for a wizard Back, Next, Finish (in Next's place) and Cancel.
    static std::vector<std::pair<int, std::string>> StandardButtons(bool bWizard);

protected:
    // Lays the sheet out after its window exists; -1 fails the creation. This one arranges the
    // tab row, the page area and the buttons from the pages' sizes.
    virtual int OnCreate();
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // For layouts: the start page's dialog units (the application font before any page exists).
    CDialogUnits StartPageUnits() const;
    int GetStartPage() const { return m_nStartPage; }
    // Shows the page without asking the current one; creates its window first if needed.
    BOOL ActivatePage(int index);
    void SetPageRect(const QRect& rect) { m_rcPage = rect; }
    const QRect& GetPageRect() const { return m_rcPage; }
    // Creates the tab row (id kTabRowId) and fills it with the pages' captions.
    QTabBar* CreateTabRow();
    // A button of the sheet, reporting to it as WM_COMMAND.
    QWidget* CreateButton(int id, const std::string& text, bool bDefault);

private:
    BOOL CreateSheet(CWnd* pParent, bool bModal);
    void OnTabChanged(int index);
    void OnWizard(int id);
    // The index of the page made from that template, or -1.
    int FindPageByTemplate(LRESULT templateId) const;
    void ApplyAll();

    std::string m_strCaption;
    CWnd* m_pParentWnd;
    int m_nStartPage;
    std::vector<CPropertyPage*> m_pages;
    int m_nActive = -1;
    QTabBar* m_pTabRow = nullptr;
    QRect m_rcPage;
    bool m_bWizard = false;
    bool m_bEnded = false;
    int m_nResult = 0;
};
