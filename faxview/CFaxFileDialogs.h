// CFaxFileDialogs: the file dialogs of the fax viewer, Save As (an annotated copy of the fax)
// and Export (the page as a bitmap file). They ask for a new file's name in Qt's own save dialog
// (which asks before a file that is there is replaced); an empty answer is Cancel.
#pragma once

#include <string>

class QWidget;

class CFaxFileDialogs
{
public:
    enum class Kind
    {
        SaveAs,
        Export,
    };

    static std::string Choose(Kind kind, QWidget* pParent);
};
