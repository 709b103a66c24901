// CHelpFile: the program's help file, read into topics by help context id and an index page.
//
// The file is text in UTF-8. A line "@index <title>" starts the index page and a line
// "@topic <context id> <title>" starts the topic of that id (decimal, or hexadecimal with 0x);
// "@control <context id> <title>" starts the topic of one control, which the control's help
// shows but the index does not list. The lines up to the next such line are the page's HTML
// body. Lines starting with "#" before the
// first page are comments. The build copies resources/help/kexora.help beside the resource
// module. The help window (CHelpWindow) shows its pages.
#pragma once

#include "platform/base/Result.h"
#include "platform/base/WinTypes.h"

#include <QString>
#include <map>
#include <string>

class CHelpFile
{
public:
    enum class Error
    {
        NotFound,   // no such file
        ReadFailed, // the file could not be read
        BadTopic,   // a "@topic" or "@control" line without a valid id, or an id given twice
        NoIndex     // the file has no "@index" page
    };
    static const char* toString(Error error);

    struct Page
    {
        QString strTitle;
        QString strBody;     // HTML
        bool bListed = true; // in the index: a window's or dialog's topic, not a control's
    };

    // A bare file name is looked for where the resource modules are.
    static kx::Result<CHelpFile, Error> Load(const std::string& path);

    const Page& Index() const { return m_index; }
    // The topic of a context id, or null when the file has none.
    const Page* Topic(DWORD contextId) const;
    // Every topic, the controls' too.
    const std::map<DWORD, Page>& Topics() const { return m_topics; }

private:
    Page m_index;
    std::map<DWORD, Page> m_topics;
};
