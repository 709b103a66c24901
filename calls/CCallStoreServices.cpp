/*
 * Forwards the message store's requests to the call handler, its host or its panel, and keeps
 * nothing but the handler reference.
 */
#include "calls/CCallStoreServices.h"

#include "calls/CCallHandler.h"
#include "calls/CCallHost.h"
#include "calls/CCallPanel.h"

void CCallStoreServices::PostOutgoingCheck()
{
    m_handler.PostMessage(WM_TIMER, CCallHandler::kOutgoingCheck);
}

BOOL CCallStoreServices::IsCallHandlerIdle()
{
    return m_handler.IsIdle();
}

void CCallStoreServices::StopTransmission()
{
    m_handler.StopStreams();
    m_handler.GoHangup();
}

BOOL CCallStoreServices::IsPagerSupported()
{
    return m_handler.GetHost().IsPagerSupported();
}

void CCallStoreServices::ReportError(const std::string& text)
{
    // The panel is looked up at each report, so one that comes or goes meanwhile is noticed.
    if (CCallPanel* panel = m_handler.GetPanel())
        panel->ReportError(text);
    else
        m_handler.GetHost().ReportError(text);
}
