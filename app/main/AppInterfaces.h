// The application's interfaces as each layer above it takes them: the one application object
// gives every seam, and start-up (and the tests that run the real application) hands these to
// the panel, the servers, the windows and the settings when it makes them.
#pragma once

#include "app/CKexApp.h"
#include "panel/CPanelApp.h"
#include "servers/COemServerApp.h"
#include "settings/CSettingsApp.h"
#include "windows/CWindowsApp.h"

inline CPanelApp PanelAppOf(CKexApp& app)
{
    return {
        app, app.GetMailboxes(), app, app, app, app, app, app.GetSettings(), app.GetResources()};
}

inline COemServerApp OemServerAppOf(CKexApp& app)
{
    return {app.GetMailboxes(), app, app, app, app.GetSettings(), app.GetResources()};
}

inline CWindowsApp WindowsAppOf(CKexApp& app)
{
    return {app.GetMailboxes(), app, app, app, app.GetSettings(), app.GetResources()};
}

inline CSettingsApp SettingsAppOf(CKexApp& app)
{
    return {app, app.GetMailboxes(), app, app, app, app, app.GetSettings(), app.GetResources()};
}
