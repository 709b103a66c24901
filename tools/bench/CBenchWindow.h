// CBenchWindow: the hidden window a benchmark opens its line and streams to; it hands every
// message of the media framework to one function.
#pragma once

#include "platform/win/CWnd.h"

#include <functional>

class CBenchWindow : public CWnd
{
public:
    std::function<void(UINT message, WPARAM wParam, LPARAM lParam)> onMessage;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message >= WM_USER && onMessage)
            onMessage(message, wParam, lParam);
        return CWnd::WindowProc(message, wParam, lParam);
    }
};
