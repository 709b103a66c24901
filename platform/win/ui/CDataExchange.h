// Data exchange between a dialog's controls and its members, with validation.
//
// A dialog's DoDataExchange calls the DDX_ functions for its controls and the DDV_ functions for
// its rules; UpdateData runs it in one direction. When taking values from the controls
// (m_bSaveAndValidate), a value that does not parse or breaks a rule fails the exchange: the
// dialog reports the message (CDialog::ReportValidationFailure), the control gets the focus, the
// remaining calls do nothing, and UpdateData answers FALSE, so OK leaves the dialog open. The
// messages are strings of the resource module.
#pragma once

#include "platform/base/WinTypes.h"

#include <string>

class CDialog;
class QWidget;

// Message strings of the validations.
inline constexpr UINT AFX_IDP_PARSE_INT = 0xF110;
inline constexpr UINT AFX_IDP_PARSE_INT_RANGE = 0xF111;

class CDataExchange
{
public:
    CDataExchange(CDialog& dialog, BOOL bSaveAndValidate)
        : m_pDlgWnd(&dialog), m_bSaveAndValidate(bSaveAndValidate)
    {
    }

    // The control the next validation concerns; nullptr when the dialog has none of that id.
    QWidget* PrepareCtrl(int id);
    // Fails the exchange; a non-empty message is reported first.
    void Fail(const std::string& message = {});
    bool Failed() const { return m_bFailed; }
    // A string of the current resource module formatted with numbers.
    static std::string Message(UINT id, long long first = 0, long long second = 0);

    CDialog* m_pDlgWnd;
    BOOL m_bSaveAndValidate;

private:
    QWidget* m_pLastControl = nullptr;
    bool m_bFailed = false;
};

void DDX_Text(CDataExchange* pDX, int id, std::string& value);
void DDX_Text(CDataExchange* pDX, int id, int& value);
// Check boxes: 0 unchecked, 1 checked, 2 indeterminate.
void DDX_Check(CDataExchange* pDX, int id, int& value);
void DDX_CBIndex(CDataExchange* pDX, int id, int& value);
void DDX_CBString(CDataExchange* pDX, int id, std::string& value);

void DDV_MinMaxInt(CDataExchange* pDX, int value, int minimum, int maximum);
