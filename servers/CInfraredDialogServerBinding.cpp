// The binding of the device's display library and client-mode manager, registration, submode
// changes and the volume keys.
#include "app/CAppShell.h"
#include "servers/CInfraredDialogServer.h"
#include "servers/COemServerHost.h"
#include "uisupport/ErrorLog.h"

namespace {

constexpr int kVolumeStep = 10;

} // namespace

void CInfraredDialogServer::LoadInfraredLibrary(int nModeId)
{
    const auto unavailable = [this](kx::oem::OemLoadError error) {
        m_nModeId = 0;
        m_submode = -1;
        // The device asks again with every client-mode message; the log says it once.
        if (!m_bUnavailableLogged) {
            m_bUnavailableLogged = TRUE;
            AppendErrorLog(std::string("The OEM device is unavailable: ") +
                           kx::oem::toString(error));
        }
    };
    if (auto bound = m_osd.Bind(); !bound)
        return unavailable(bound.error());
    if (auto bound = m_pxa.Bind(); !bound) {
        m_osd.Release();
        return unavailable(bound.error());
    }
    m_nModeId = nModeId;
    if (m_nModeId == 0) {
        UnloadInfraredLibrary();
        m_bOsdPermitted = FALSE;
        m_submode = -1;
        return;
    }
    if (m_submode < 0) {
        // The start submode: the command line's, else the layout the panel was restored in.
        const int start = m_app.shell.GetStartMode();
        m_submode = start >= 0 ? start : start == -11 ? 1 : 0;
    }
    if (m_pxa.PxaRegisterApp(m_nModeId, m_submode) == 0) {
        // The manager's client-mode message sets the submode.
        m_submode = -1;
        return;
    }
    UnloadInfraredLibrary();
    m_nModeId = 0;
    m_submode = -1;
    m_bOsdPermitted = FALSE;
}

void CInfraredDialogServer::UnloadInfraredLibrary()
{
    if (m_nModeId != 0)
        m_pxa.PxaUnregisterApp(m_nModeId);
    Reset();
    m_nModeId = 0;
    m_submode = -1;
    m_pxa.Release();
    m_osd.Release();
}

void CInfraredDialogServer::SetCurrentSubmode(int nSubmode, BOOL bActivate)
{
    if (m_nModeId == 0 || nSubmode < 0)
        return;
    if (m_submode == 0 && IsPlaying())
        StopAll();
    // A change the manager ordered itself is not reported back to it.
    if ((bActivate || nSubmode != m_submode) && !m_bTeravuPxaClientMode) {
        m_pxa.PxaNotifyClientMode(m_nModeId, nSubmode);
        m_nReportedSubmode = nSubmode;
        m_reported = std::chrono::steady_clock::now();
    }
    m_submode = nSubmode;
    m_bTeravuPxaClientMode = FALSE;
    if (AsksDisplayPermission())
        m_bOsdPermitted = m_pxa.PxaGetOsdPermitState(m_nModeId) ? TRUE : FALSE;
}

void CInfraredDialogServer::AdjustSpeakerVolume(BOOL bUp)
{
    if (m_nModeId == 0)
        return;
    m_host.SetSpeakerVolume(m_host.GetSpeakerVolume() + (bUp ? kVolumeStep : -kVolumeStep));
    if (m_osd.OsdIsEnabled()) {
        const char* caption = m_bFromDevice ? "PHONE VOLUME" : "PHONE VOLUME (LCD)";
        m_osd.OsdDisplayBargraph(255, caption, 50, m_host.GetSpeakerVolume() / 2);
    }
}
