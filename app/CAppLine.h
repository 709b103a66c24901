// CAppLine: the product line as the windows, pages, panel and servers reach it.
//
// The line itself and its opening, the configured line's name and support, the translation of
// numbers for dialling and for display, the current location's codes, and the number and name
// of the call this system places, which the call log records. CKexApp implements it; a window
// that shows or dials a number is given it when it is made.
#pragma once

#include "platform/base/WinTypes.h"

#include <string>
#include <vector>

class CCallLog;
class CLineSettings;
class CTapiLine;
class QRVLine;

class CAppLine
{
public:
    virtual ~CAppLine() = default;

    // Line support codes of IsTapiLineSupported, in the order the tests run.
    enum LineSupport
    {
        LNS_SUPPORTED = 0,
        LNS_NO_LINE = 1,
        LNS_NO_PHONE = 2,
        LNS_NO_BM_VOICE = 3,
        LNS_NO_BM_PASSTHROUGH = 4,
        LNS_NO_MM_UNKNOWN = 5,
        LNS_NO_MM_AUTOMATEDVOICE = 6,
        LNS_NO_MM_INTERACTIVEVOICE = 7,
        LNS_NO_MM_G3FAX = 8,
        LNS_NO_PHONE_SPEAKER = 9,
    };
    // The string id that tells the user why a line of that support code cannot serve; 0 for a
    // supported line.
    static UINT GetLineSupportMessageId(int nCode);

    // The product line, or the placeholder line while there is none; null before start-up.
    virtual QRVLine* GetKexoraLine() const = 0;
    virtual BOOL OpenKexoraLine() = 0;
    virtual BOOL OpenLoggedLines() = 0;
    // The configured line's name, and the telephony line of that name.
    virtual BOOL GetDefaultTapiLineName(std::string& strName) = 0;
    virtual BOOL FindConfiguredLine(CTapiLine& line) = 0;
    // The support code of a line (a LineSupport code).
    virtual int IsTapiLineSupported(const std::string& strLineName) = 0;

    // The settings of each kind of line beside the virtual lines (SIP accounts, voice modems),
    // which the line pages open for a line of that kind.
    virtual const std::vector<CLineSettings*>& GetLineSettings() const = 0;

    // Numbers in the canonical form, dialable and displayable; FALSE leaves the result as it was.
    virtual BOOL TranslateDialableAddress(const char* pszNumber, std::string& strDialable,
                                          const char* pszCallingCard) = 0;
    virtual BOOL TranslateDisplayableAddress(const char* pszNumber, std::string& strDisplayable,
                                             BOOL bStripAccessCode, const char* pszCallingCard) = 0;
    // Whether the line can dial the text (a number as written or as translated for display): a
    // digit to dial, or a network address on a line that dials those as written.
    virtual BOOL IsDialable(const std::string& strText) = 0;
    // Whether the text is a network address that the line dials as written ("alice@host").
    virtual BOOL DialsAsWritten(const std::string& strText) = 0;
    // The current telephony location's codes; FALSE when there is none.
    virtual BOOL GetCurrentCityCode(std::string& strCode) = 0;
    virtual BOOL GetCurrentCountryCode(std::string& strCode) = 0;

    // The call this system places or has identified, as its call-log record gives it.
    virtual void SetLineOwnerKexora(BOOL bOwned) = 0;
    virtual void SetDialedNumber(std::string strNumber, std::string strName) = 0;
    virtual const std::string& GetDialedNumber() const = 0;
    virtual const std::string& GetDialedName() const = 0;
    virtual void RefreshCallLogInfo() = 0;
    // The call log; null before the telephony starts and after the exit closed it.
    virtual CCallLog* GetCallLog() const = 0;
};
