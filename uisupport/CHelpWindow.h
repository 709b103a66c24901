// CHelpWindow: the help window, the system's help engine.
//
// One window per process shows one page of the help file at a time: the topic of a help context
// id, or the index when the file has no topic for the id (or for a control that no help table
// lists). The index lists every topic as a link. Context help of dialogs (CContextHelp.h) and the
// help commands call the static operations; the window is made on first use, hidden when the
// user closes it and shown again by the next request, and deleted when the program ends. A help
// file that cannot be read is reported in a message box, in a text of the resource modules the
// caller names.
#pragma once

#include "platform/base/WinTypes.h"
#include "uisupport/CHelpFile.h"

#include <QWidget>
#include <optional>
#include <string>

class CResourceModuleStack;
class QTextBrowser;

class CHelpWindow : public QWidget
{
    Q_OBJECT

public:
    // Shows the topic of the context id, or the index. FALSE when the help file cannot be read.
    static BOOL ShowTopic(const CResourceModuleStack& resources, const std::string& helpFile,
                          DWORD contextId);
    static BOOL ShowIndex(const CResourceModuleStack& resources, const std::string& helpFile);
    // The window while it is shown, else null.
    static CHelpWindow* Current();

    // The context id of the topic shown; nullopt while the index is shown.
    std::optional<DWORD> ShownContextId() const { return m_shownId; }
    QString PageTitle() const;
    QString PageText() const;

protected:
    // Escape closes the window, as it does a dialog.
    void keyPressEvent(QKeyEvent* event) override;

private:
    explicit CHelpWindow(CHelpFile help);
    static CHelpWindow* Open(const CResourceModuleStack& resources, const std::string& helpFile);
    void ShowPage(std::optional<DWORD> contextId);

    CHelpFile m_help;
    std::string m_strFile;
    QTextBrowser* m_pBrowser;
    std::optional<DWORD> m_shownId;
};
