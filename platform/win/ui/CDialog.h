// CDialog: a dialog built from its dialog template.
//
// The template (read from the current resource module when the dialog is created) gives the
// dialog's caption, size and font and its controls, which become Qt widgets at the template's
// positions in dialog units of the template's font (CDialogTemplateReader, CDialogControls).
// The dialog keeps the template's order as focus order, groups auto radio buttons along WS_GROUP,
// gives each "&" label the next control as its buddy, makes DEFPUSHBUTTON the default button and
// turns Enter (without a default button), Escape and the window's close box into IDOK and
// IDCANCEL commands. Controls report to the dialog as WM_COMMAND (OnCommand).
//
// Modal use: DoModal shows the dialog, waits (in a nested event loop) until EndDialog, destroys
// the window and answers the result; -1 when the template could not be read. Modeless use: Create,
// then the owner destroys the window. OnOK takes the controls' values (UpdateData) and ends the
// dialog only when the data exchange succeeds; a failed validation keeps it open.
//
// A template with WS_CHILD makes a child dialog inside its parent window (property pages).
#pragma once

#include "platform/resources/ResourceError.h"
#include "platform/win/ui/CDialogTemplateReader.h"
#include "platform/win/ui/CWidgetWnd.h"
#include "platform/win/ui/DialogConstants.h"

#include <optional>
#include <string>
#include <vector>

class CDataExchange;

class CDialog : public CWidgetWnd
{
public:
    explicit CDialog(WORD templateId, CWnd* pParent = nullptr);
    ~CDialog() override;

    // Modeless: creates the dialog (shown when its template says WS_VISIBLE). FALSE when the
    // template cannot be read (GetTemplateError) or the window cannot be made.
    BOOL Create(CWnd* pParent = nullptr);
    // Modal: the result of EndDialog, or -1 when the dialog could not be created.
    INT_PTR DoModal();
    void EndDialog(int nResult);
    bool IsEnded() const { return m_bEnded; }
    int GetResult() const { return m_nResult; }

    WORD GetTemplateId() const { return m_wTemplateId; }
    const std::optional<ResourceFault>& GetTemplateError() const { return m_templateError; }
    // The dialog-unit base of the template's font (valid once created).
    const CDialogUnits& GetDialogUnits() const { return *m_pUnits; }
    // Dialog units to pixels, in place.
    void MapDialogRect(QRect& rect) const;

    QWidget* GetDlgItem(int id) const;
    std::string GetDlgItemText(int id) const;
    void SetDlgItemText(int id, const std::string& text);
    UINT GetDlgItemInt(int id, BOOL* pTranslated = nullptr, BOOL bSigned = TRUE) const;
    void SetDlgItemInt(int id, UINT value, BOOL bSigned = TRUE);
    void CheckDlgButton(int id, UINT nCheck);
    UINT IsDlgButtonChecked(int id) const;
    void CheckRadioButton(int firstId, int lastId, int checkId);
    BOOL EnableDlgItem(int id, BOOL bEnable);
    void GotoDlgCtrl(QWidget* control);

    // Runs DoDataExchange: TRUE takes the controls' values (and validates), FALSE fills them.
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);
    // Shows a failed validation's message; a message box by default.
    virtual void ReportValidationFailure(const std::string& message, QWidget* control);

protected:
    // After the controls exist: fills them (UpdateData(FALSE)); TRUE gives the focus to the
    // first control with WS_TABSTOP.
    virtual BOOL OnInitDialog();
    virtual void DoDataExchange(CDataExchange* pDX);
    virtual void OnOK();
    virtual void OnCancel();
    // WM_COMMAND: IDOK and IDCANCEL clicks go to OnOK and OnCancel. TRUE when handled.
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Creates the window and its controls; parent is the owner (top-level) or the parent window
    // (WS_CHILD templates).
    BOOL CreateDialogWindow(CWnd* pParent, bool bModal);
    const CDialogTemplateReader* GetReader() const { return m_pReader.get(); }
    // Chooses another template before the window is created.
    void SetTemplateId(WORD templateId) { m_wTemplateId = templateId; }

private:
    void ArrangeControls();

    WORD m_wTemplateId;
    CWnd* m_pParentWnd;
    std::unique_ptr<CDialogTemplateReader> m_pReader;
    std::optional<CDialogUnits> m_pUnits;
    std::optional<ResourceFault> m_templateError;
    bool m_bEnded = false;
    int m_nResult = 0;
};
