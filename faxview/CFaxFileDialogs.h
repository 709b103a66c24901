// CFaxFileDialogs: the file dialogs of the fax viewer, Save As (an annotated copy of the fax)
// and Export (the page as a bitmap file). They ask for a new file's name in Qt's own save dialog
// (which asks before a file that is there is replaced); an empty answer is Cancel.
#pragma once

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

    // The texts come from the stack's current module; Export starts in the data folder.
    static std::string Choose(const CFaxViewApp& app, Kind kind, QWidget* pParent);
};
