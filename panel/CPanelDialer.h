// CPanelDialer: how the phone panel turns keys and addresses into dialled numbers.
//
// While the line is idle the dial keys collect digits (buffered dialling) until the call key
// dials them, the time-out "BufferedDialingTimeout" discards them, or a ring ends them. While a
// call is up each key is sent at once as a tone or pulse (single-digit dialling); when the keys
// rest for "SingleDigitTimeout" the digits typed into a call of the user's own become the redial
// address (those typed into an answered call do not). ContactAddress is the
// one way every part of the program dials an address from the panel; it keeps the redial
// address. The digits shown on the number line are grouped for US English. Time is the window
// core's tick clock (GetTickCount), checked once a second by the call handler's clock.
#pragma once

#include "platform/base/WinTypes.h"

#include <memory>
#include <string>
#include <string_view>

class CMsgAddress;
class CPanelCommands;
class CSettings;

class CPanelDialer
{
public:
    static constexpr DWORD kTypedNumberKind = 0x80000000;

    explicit CPanelDialer(CPanelCommands& commands);

    void DialDigit(char digit);
    void OnDialKey(UINT nID);

    void BeginBufferedDialing();
    void CheckBufferedDialing();
    void EndBufferedDialing();
    // TRUE when it dialled the digits typed so far.
    BOOL DialBufferedDigits(BOOL bVideo, BOOL bNoQuestion);
    void RemoveLastBufferedDigit();
    BOOL IsBufferedDialing() const { return m_bBuffered; }
    const std::string& GetBufferedDigits() const { return m_strBuffered; }

    void BeginSingleDigitDialing();
    void CheckSingleDigitDialing();
    void EndSingleDigitDialing();
    void CancelSingleDigitDialing();
    BOOL IsSingleDigitDialing() const { return m_bSingle; }
    const std::string& GetSingleDigits() const { return m_strSingle; }

    // Dials a number typed whole (the direct-dial dialog's) as buffered digits, without the
    // call handler's question; the call key shows the call.
    void DialWholeNumber(const std::string& number, BOOL bVideo);
    // The current location dials by pulses.
    BOOL IsPulseDialing() const;

    // Shows the number on the number line 5002 (and on the OEM device).
    void ShowDialString(const std::string& text);
    // The text the number line shows for a number in a language.
    static std::string FormatDialString(const CSettings& settings, std::string_view text,
                                        WORD languageId);

    void ContactAddress(const CMsgAddress& address, BOOL bVideo, BOOL bNoQuestion);
    void Redial();
    void OnRedial();
    void OnDialDialog();
    // Dials the address list's person with the number chosen there (key 5125, a double click).
    void OnDialEntry();

private:
    // An address of digits the user typed: no name, no phone-book entry.
    static std::unique_ptr<CMsgAddress> TypedAddress(const std::string& digits);

    CPanelCommands& m_commands;
    BOOL m_bBuffered = FALSE;
    std::string m_strBuffered;
    DWORD m_dwBufferedTick = 0;
    BOOL m_bSingle = FALSE;
    // The call was answered: its digits answer the caller (a voice menu, say) and are no number
    // this user dialled.
    BOOL m_bSingleIncoming = FALSE;
    std::string m_strSingle;
    DWORD m_dwSingleTick = 0;
};
