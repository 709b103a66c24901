// CFrameWnd: a top-level frame window on QMainWindow: its menu bar from a menu resource, its
// accelerators from the accelerator table of the same id, and, as the subclass makes them, a tool
// bar, a status bar and the client widget (OnCreateClient).
//
// Commands. A menu item, a button, an accelerator or a posted WM_COMMAND reaches OnCommand with
// its id; the frame's command ranges (AddCommandRange) route an id range to one handler, as the
// windows route commands to the objects they show. Before a menu opens, every item's update
// object runs through RouteUpdate, and so do the tool-bar buttons at idle (after each message the
// frame handles, and on RunIdleUpdate); an id that no range handles and no update answers is
// disabled. F1 on an open menu's command reaches OnMenuHelp. WM_ACTIVATE (1 active, 0 inactive)
// follows the window's activation.
#pragma once

#include "platform/win/WinMessages.h"
#include "platform/win/ui/CWidgetWnd.h"

#include <QPointer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CCmdUI;
class CMenu;
class QMainWindow;
class QTimer;

class CFrameWnd : public CWidgetWnd
{
public:
    CFrameWnd();
    ~CFrameWnd() override;

    // Creates the frame: menu and accelerators of nIDResource (either may be missing), the client
    // (OnCreateClient), then the window, which gets WM_CREATE.
    [[nodiscard]] kx::Result<void, kx::WinError>
    LoadFrame(WORD nIDResource, const std::string& title = {}, HWND parent = {});

    QMainWindow* GetMainWindow() const;
    // The menu model; after changing it, DrawMenuBar shows the change.
    CMenu* GetMenu() const { return m_pMenu.get(); }
    void SetMenu(std::unique_ptr<CMenu> menu);
    void DrawMenuBar();
    // Shows another menu in the menu bar in place of the frame's own (an MDI child's private
    // menu), which its owner keeps until it shows null again; null shows the frame's own.
    void ShowMenu(const CMenu* pMenu);
    const CMenu* GetShownMenu() const { return m_pShownMenu ? m_pShownMenu : m_pMenu.get(); }
    // The frame's own title; an MDI frame adds its maximized child's to what it shows.
    virtual void SetWindowText(const std::string& title);
    // The title as the window shows it.
    std::string GetWindowText() const;

    // Command routing. A range's command handler answers TRUE when it handled the id; its update
    // handler TRUE when it decided the update object (both may be empty).
    using CommandHandler = std::function<BOOL(UINT nID)>;
    using UpdateHandler = std::function<BOOL(CCmdUI& update)>;
    void AddCommandRange(UINT nFirst, UINT nLast, CommandHandler command, UpdateHandler update);
    virtual BOOL OnCommand(UINT nID);
    virtual void RouteUpdate(CCmdUI& update);
    // F1 on a command of an open menu of the menu bar; TRUE when help was shown.
    virtual BOOL OnMenuHelp(UINT /*nID*/) { return FALSE; }
    // The idle update: the tool bars' buttons.
    virtual void RunIdleUpdate();

protected:
    virtual BOOL OnCreateClient(QMainWindow& window);
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void ScheduleIdleUpdate();

private:
    struct Range
    {
        UINT nFirst;
        UINT nLast;
        CommandHandler command;
        UpdateHandler update;
    };
    void InstallAccelerators(WORD nIDResource, QMainWindow& window);
    void StopIdleTimer();

    std::unique_ptr<CMenu> m_pMenu;
    const CMenu* m_pShownMenu = nullptr;
    std::vector<Range> m_ranges;
    std::unique_ptr<QObject> m_pActivationFilter;
    // The window's child: it may go before this object, and this object before the window.
    QPointer<QTimer> m_pIdleTimer;
};
