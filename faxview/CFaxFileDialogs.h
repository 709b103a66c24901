// CFaxFileDialogs: the file dialogs of the fax viewer, Save As (an annotated copy of the fax)
// and Export (the page as a bitmap file). They ask for a new file's name; an empty answer is
// Cancel. Tests install a chooser that answers without a dialog.
#pragma once

#include <functional>
#include <string>

struct CFaxViewApp;
class QWidget;

class CFaxFileDialogs
{
public:
    enum class Kind
    {
        SaveAs,
        Export,
    };
    using Chooser = std::function<std::string(Kind)>;

    // The texts come from the stack's current module; Export starts in the data folder.
    static std::string Choose(const CFaxViewApp& app, Kind kind, QWidget* pParent);
    // Installs a chooser in place of the dialogs (an empty one: the dialogs again); answers the
    // one it replaces.
    static Chooser Install(Chooser chooser);
};
