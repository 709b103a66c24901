/*
 * Answers the options sheet's questions from the panel's own objects and carries its changes back
 * to them. RunOptions notes the line name, runs the sheet with this object as its host and
 * repaints the panel afterwards. OptionsStored compares the noted name with the stored one to
 * decide whether the line is reopened, so the name has to be noted before the sheet runs.
 */
#include "panel/CPanelOptionsHost.h"

#include "app/CAppLine.h"
#include "app/CAppLineCaps.h"
#include "app/CAppMailboxes.h"
#include "panel/CControlPanel.h"
#include "panel/CPanelCallControl.h"
#include "panel/CPanelCommands.h"
#include "panel/CPanelDisplay.h"
#include "platform/kxhelp/CSettings.h"
#include "platform/media/QRVLine.h"
#include "platform/win/WinApi.h"
#include "settings/COptionsPropertySheet.h"

#include <QApplication>
#include <QWidget>

namespace {

// The call handler's work request for a disk-space check.
constexpr WPARAM kDiskSpaceCheck = 6;

// Both names compared in OptionsStored are cut here, so two names that differ only after their
// first 255 characters count as equal.
std::string lineName(const CSettings& settings)
{
    return settings.GetConfigString("TapiLineName", "").substr(0, 255);
}

} // namespace

CPanelOptionsHost::CPanelOptionsHost(CPanelCommands& commands) : m_commands(commands) {}

INT_PTR CPanelOptionsHost::RunOptions()
{
    m_strLineName = lineName(m_commands.App().settings);
    const CPanelApp& app = m_commands.App();
    const INT_PTR result = COptionsPropertySheet::Run(
        *this, CSettingsApp{app.paths, app.mailboxes, app.line, app.caps, app.help, app.images,
                            app.settings, app.resources});
    m_commands.Panel().Repaint();
    return result;
}

CWnd* CPanelOptionsHost::GetPanelWindow()
{
    return &m_commands.Panel();
}

void CPanelOptionsHost::ClearError()
{
    m_commands.Display().ClearError();
}

BOOL CPanelOptionsHost::IsAdvancedCpi()
{
    return m_commands.Panel().IsAdvancedCpi();
}

BOOL CPanelOptionsHost::IsTelephoneBusy()
{
    return m_commands.IsInCall();
}

BOOL CPanelOptionsHost::IsCallInProgress()
{
    return m_commands.IsInCall();
}

void CPanelOptionsHost::CloseThreadWindows()
{
    const QWidget* panel = m_commands.Panel().GetWidget();
    // Modal windows are passed over, so a dialog waiting for its answer stays open; hidden windows
    // are left alone too.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window != panel && window->isVisible() && !window->isModal())
            window->close();
    }
}

// The message is posted, so this returns without waiting for the panel to change its skin. If no
// atom could be made for the name, nothing is posted.
void CPanelOptionsHost::SwitchSkin(const std::string& skin, BOOL)
{
    // The panel takes the name as an atom and deletes it.
    if (const ATOM atom = GlobalAddAtom(skin))
        PostMessage(m_commands.Panel().GetSafeHwnd(), WM_PANEL_CHANGESKIN, 0, atom);
}

BOOL CPanelOptionsHost::IsPersistentDialAllowed()
{
    return m_commands.App().caps.IsPersistentDialAllowed();
}

void CPanelOptionsHost::PostDiskSpaceCheck()
{
    // The call handler is the program's main window.
    PostMessage(kx::GetMainWindow(), WM_TIMER, kDiskSpaceCheck, 0);
}

void CPanelOptionsHost::SetAnswerRings(DWORD dwRings)
{
    if (QRVLine* line = m_commands.App().line.GetKexoraLine())
        (void)line->lineSetNumRings(0, dwRings);
}

void CPanelOptionsHost::OptionsStored(BOOL bLineChanged)
{
    const CPanelApp& app = m_commands.App();
    const CPanelCallControl* calls = m_commands.Calls();
    m_commands.Display().ShowLocalNumber(calls ? calls->GetIncomingLine() : 1);
    if (bLineChanged || lineName(m_commands.App().settings) != m_strLineName)
        app.line.OpenKexoraLine();
    // Skipped unless the panel is idle, so the logged lines are not reopened in the middle of a
    // call.
    if (calls && m_commands.IsIdle())
        app.line.OpenLoggedLines();
    m_commands.Panel().EnableToolTips();
    app.mailboxes.UpdateAllMailboxFrames();
    app.mailboxes.RefreshAllMessageViews();
    SendMessage(HWND_BROADCAST, RegisterWindowMessage("kexoraEnableToolTips"), 0, 0);
    m_commands.Panel().SetLayout(m_commands.Panel().GetCurrentLayout(), 0);
}
