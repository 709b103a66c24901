// CKexApp: dial-string translation through the telephony interface, and the call-log
// activities of the product line's current call.

#include "app/CKexApp.h"
#include "platform/kxhelp/kxhelp.h"
#include "platform/tapi/CTapiCall.h"
#include "platform/tapi/CTapiCallingCard.h"
#include "platform/tapi/CTapiLocation.h"

#include <QString>
#include <optional>

namespace {

// The canonical number is kept to the length the old buffers held.
constexpr std::size_t kMaxCanonical = 80;

struct Translation
{
    LONG lResult;
    LINETRANSLATEOUTPUT output;
};

// The configured line (else line 0); FALSE when there is none.
BOOL findLine(const CSettings& settings, CTapiLine& line)
{
    return line.FindLineName(settings.GetConfigString("TapiLineName", "")) || line.FindLineIndex(0);
}

// Canonicalises the number and translates it on the configured line (else line 0), with the
// calling card of that name when there is one; an address that line dials as written is not
// made a number. Nothing when there is no line.
std::optional<Translation> translate(const CSettings& settings, const char* pszNumber,
                                     const char* pszCallingCard)
{
    const std::string strWritten = pszNumber ? pszNumber : "";
    CTapiLine line;
    if (!findLine(settings, line))
        return std::nullopt;
    std::string strCanonical =
        line.DialsAsWritten(strWritten) ? strWritten : settings.TranslateDialString(strWritten);
    if (strCanonical.size() > kMaxCanonical)
        strCanonical.resize(kMaxCanonical);
    CTapiCallingCard card;
    const bool bCard = pszCallingCard && card.FindCallingCardName(pszCallingCard);
    Translation translation{0, {}};
    translation.lResult =
        line.TranslateAddress(strCanonical, bCard ? &card : nullptr, 0, translation.output);
    return translation;
}

void trimLeadingBlanks(std::string& text)
{
    text.erase(0, std::min(text.find_first_not_of(' '), text.size()));
}

// The helper library's text for a number that cannot be shown (string 950).
std::string invalidNumberText()
{
    return kxhelpLoadKxhelpString(KXHELP_STRING_NO_NUMBER).value_or("");
}

} // namespace

BOOL CKexApp::TranslateDialableAddress(const char* pszNumber, std::string& strDialable,
                                       const char* pszCallingCard)
{
    const std::optional<Translation> translation = translate(m_settings, pszNumber, pszCallingCard);
    if (!translation || translation->lResult != LINEERR_OK)
        return FALSE;
    strDialable = translation->output.strDialableString;
    return TRUE;
}

BOOL CKexApp::IsDialable(const std::string& strText)
{
    return kxhelpCountDialableCharacters(strText) > 0 || DialsAsWritten(strText);
}

BOOL CKexApp::DialsAsWritten(const std::string& strText)
{
    CTapiLine line;
    return findLine(m_settings, line) && line.DialsAsWritten(strText) ? TRUE : FALSE;
}

BOOL CKexApp::TranslateDisplayableAddress(const char* pszNumber, std::string& strDisplayable,
                                          BOOL bStripAccessCode, const char* pszCallingCard)
{
    const std::optional<Translation> translation = translate(m_settings, pszNumber, pszCallingCard);
    if (!translation)
        return FALSE;
    if (translation->lResult != LINEERR_OK) {
        if (translation->lResult == LINEERR_INVALADDRESS)
            strDisplayable = invalidNumberText();
        return FALSE;
    }
    std::string strText = translation->output.strDisplayableString;
    trimLeadingBlanks(strText);
    if (bStripAccessCode) {
        std::string strCity;
        GetCurrentCityCode(strCity);
        CTapiLocation location;
        if (location.FindLocationCurrent()) {
            std::string strCode = m_settings.CompareCityCodes(pszNumber ? pszNumber : "", strCity)
                                      ? location.GetLocalAccessCode()
                                      : location.GetLongDistanceAccessCode();
            // The code counts only with the blank that separates it from the number.
            if (!strCode.empty()) {
                strCode += ' ';
                const QString text = QString::fromStdString(strText);
                if (text.startsWith(QString::fromStdString(strCode), Qt::CaseInsensitive))
                    strText.erase(0, strCode.size());
            }
        }
        trimLeadingBlanks(strText);
    }
    strDisplayable = strText.empty() ? invalidNumberText() : strText;
    return TRUE;
}

CLogLineBase* CKexApp::GetLoggedLine() const
{
    if (!m_pKexoraLine || !m_bLoggedLines || m_pLoggedLines.empty())
        return nullptr;
    if (m_pLoggedLines.size() == 1)
        return m_pLoggedLines.front().get();
    CTapiLine line;
    if (!line.FindLineName(m_pKexoraLine->GetLineName()))
        return nullptr;
    const DWORD dwIndex = line.GetLineIndex();
    return dwIndex < m_pLoggedLines.size() ? m_pLoggedLines[dwIndex].get() : nullptr;
}

namespace {

// The first call of the line, or null.
CTapiCall* headCall(const CTapiLine& line)
{
    POSITION position = line.GetHeadCallPosition(0);
    return position ? line.GetNextCall(position, 0) : nullptr;
}

} // namespace

void CKexApp::StartCallLogActivity(DWORD dwActivity)
{
    CLogLineBase* pLine = GetLoggedLine();
    if (!pLine)
        return;
    CTapiCall* pCall = headCall(*pLine);
    pLine->SetLineOwnerKexora(TRUE);
    pLine->LogCallActivityStart(pCall, dwActivity);
}

void CKexApp::EndCallLogActivity(DWORD dwActivity, DWORD dwResult)
{
    CLogLineBase* pLine = GetLoggedLine();
    if (!pLine)
        return;
    CTapiCall* pCall = headCall(*pLine);
    pLine->SetLineOwnerKexora(TRUE);
    pLine->LogCallActivityEnd(pCall, dwActivity, dwResult);
}

void CKexApp::SetLineOwnerKexora(BOOL bOwned)
{
    if (CLogLineBase* pLine = GetLoggedLine())
        pLine->SetLineOwnerKexora(bOwned);
}

void CKexApp::RefreshCallLogInfo()
{
    if (CLogLineBase* pLine = GetLoggedLine())
        pLine->RefreshCallLogInfo();
}

void CKexApp::SetDialedNumber(std::string strNumber, std::string strName)
{
    m_strDialedCanonicalNumber = std::move(strNumber);
    m_strDialedName = std::move(strName);
}
