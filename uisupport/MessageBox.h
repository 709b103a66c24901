// Message boxes of the UI-support library: the system's usual way of showing a message.
//
// MessageBoxId shows a string of the current resource module by id, MessageBoxText a given text.
// The caption is the string of the caption id when it is not 0, else the owner's window text when
// there is an owner, else the application title (string 0xE000). The type flags choose the
// buttons, the icon and the default button; the result is the button pressed (IDOK ... IDNO of
// platform/win/ui/DialogConstants.h), 0 when no box can be shown.
//
// Every box goes through the window core's one presenter (platform/win/ui/MessageBoxPresenter.h);
// a test installs a presenter of its own, which answers from a script and records what was shown.
#pragma once

#include "platform/win/ui/MessageBoxPresenter.h"

#include <string>

// The string id of the application title.
inline constexpr UINT IDS_APPLICATION_TITLE = 0xE000;

int MessageBoxId(CWnd* pOwner, UINT nTextId, UINT nCaptionId, UINT nType);
int MessageBoxText(CWnd* pOwner, const std::string& strText, UINT nCaptionId, UINT nType);
