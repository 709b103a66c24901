// CMessageViewer: the viewer window of one message, as the message store sees it.
//
// The message windows make it (CStoreViews::CreateViewer) and own it; the message keeps a pointer
// while the window exists, and the window tells the message when it is destroyed
// (CMessage::OnViewerDestroyed).
#pragma once

#include "platform/base/WinTypes.h"

class CMsgComponent;

class CMessageViewer
{
public:
    virtual ~CMessageViewer() = default;

    // Visible and not minimised.
    virtual BOOL IsShownNormally() const = 0;
    virtual void Show(int showCommand) = 0;
    virtual void Activate(int showCommand) = 0;
    // Asks the window to close (WM_CLOSE); it may refuse, or close later.
    virtual void PostClose() = 0;
    virtual void Destroy() = 0;
    virtual void PostCommand(UINT id) = 0;
    virtual void OpenComponent(CMsgComponent* component) = 0;
    virtual void SelectComponent(CMsgComponent* component) = 0;
    virtual void CloseComponent(CMsgComponent* component) = 0;
    virtual void FillComponentTree() = 0;
    virtual void UpdateToolTips() = 0;
    // Rewrites the From, To, Cc and Subject fields.
    virtual void RefreshHeader() = 0;
};
