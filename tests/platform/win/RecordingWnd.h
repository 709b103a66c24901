// A hidden test window that records every message it gets and answers a sent message with
// wParam + lParam.
#pragma once

#include "platform/win/CWnd.h"
#include "platform/win/WinMessages.h"

#include <functional>
#include <optional>
#include <vector>

class CRecordingWnd : public CWnd
{
public:
    std::vector<MSG> m_received;
    // Runs before the message is recorded; answering a value replaces the default answer.
    std::function<std::optional<LRESULT>(UINT, WPARAM, LPARAM)> m_onMessage;

    std::vector<UINT> Messages(UINT first = WM_USER) const
    {
        std::vector<UINT> result;
        for (const MSG& msg : m_received) {
            if (msg.message >= first)
                result.push_back(msg.message);
        }
        return result;
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        m_received.push_back(MSG{GetSafeHwnd(), message, wParam, lParam});
        if (m_onMessage) {
            if (const auto answer = m_onMessage(message, wParam, lParam))
                return *answer;
        }
        if (message >= WM_USER)
            return static_cast<LRESULT>(wParam) + lParam;
        return CWnd::WindowProc(message, wParam, lParam);
    }
};
