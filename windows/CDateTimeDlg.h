// CDateTimeDlg: the dialog in which the user enters a date and a time, such as the time an
// outgoing message is to be sent.
//
// Plain edit fields (month, day, two-digit year, hour, minute and, on a 12-hour clock, AM or PM)
// with two spin buttons, laid out from the regional settings (CIntlSettings): the order of month,
// day and year, separators, leading zeros, the clock and its designators. It shows the weekday of
// the date, steps the focused field with the spin buttons (wrapping at the ends), checks every
// field before it accepts OK and answers the time in m_time (seconds 0). Two-digit years 00 to
// 37 mean 2000 to 2037, 95 to 99 mean 1995 to 1999; no other year is accepted.
//
// Modal, made on the caller's stack: the caller may set m_time and m_nMode before DoModal
// (m_nMode 2 or more takes the scheduling template).
#pragma once

#include "platform/win/ui/CDialog.h"
#include "store/CTime.h"

#include <QPoint>
#include <QString>
#include <array>
#include <optional>

class CDateTimeDlg : public CDialog
{
public:
    explicit CDateTimeDlg(CWnd* pParent = nullptr);

    INT_PTR DoModal();

    CTime m_time;
    int m_nMode = 1;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void LayoutDateFields();
    void LayoutTimeFields();
    void ShowTime(CTime t);
    // The time the fields give; nothing while month or year give no date.
    std::optional<CTime> GetTimeFromFields() const;
    BOOL ValidateFields();
    void OnNow();
    void OnVScroll(WORD nCode, int nSpinId);
    void StepNumber(int id, int nStep);

    // The field's number, when it reads as one.
    std::optional<int> FieldNumber(int id) const;
    void SetField(int id, const QString& text);
    void SelectField(int id);
    QString Number(int value, bool bLeadingZero) const;

    BOOL m_b24Hour = FALSE;
    BOOL m_bDayLeadingZero = FALSE;
    BOOL m_bMonthLeadingZero = FALSE;
    BOOL m_bHourLeadingZero = FALSE;
    std::array<QPoint, 3> m_ptDateSlot;
    QString m_strAM;
    QString m_strPM;
};
