// CMDIFrameWnd: a frame whose client area (QMdiArea) holds child windows, each with one view of a
// document that a document template opened.
#pragma once

#include "platform/win/ui/CFrameWnd.h"

#include <vector>

class CMDIChildWnd;
class QMdiArea;

class CMDIFrameWnd : public CFrameWnd
{
public:
    QMdiArea* GetMDIClient() const { return m_pClient; }
    // The active child window, or null.
    CMDIChildWnd* MDIGetActive() const;
    void MDIActivate(CMDIChildWnd& child);
    std::vector<CMDIChildWnd*> GetChildren() const;

protected:
    BOOL OnCreateClient(QMainWindow& window) override;

private:
    friend class CMDIChildWnd;
    void AddChild(CMDIChildWnd* child) { m_children.push_back(child); }
    void RemoveChild(CMDIChildWnd* child);

    QMdiArea* m_pClient = nullptr;
    std::vector<CMDIChildWnd*> m_children;
};
