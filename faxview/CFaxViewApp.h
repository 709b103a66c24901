// CFaxViewApp: what the fax viewer reaches of the application, given to its document template
// when the message viewer makes it.
//
// The settings it reads and keeps (the annotation switch, the markup font, the data folder the
// export starts in) and the resource modules its texts come from. The document, its views, the
// child window and the dialogs they open take it from the template; the viewer's tests give the
// application's own.
#pragma once

class CResourceModuleStack;
class CSettings;

struct CFaxViewApp
{
    CSettings& settings;
    const CResourceModuleStack& resources;
};
