// CWordPadDoc: the document of the text-message editor: the RTF file of a message's text part.
//
// Opening reads the file into the view's text (a damaged file gives what could be read; one that
// cannot be read is reported and kept as it is). Saving writes rich text atomically: a failed
// write leaves the previous file whole and the text modified, and is reported. The first change
// after each open stamps the file's modification time, once, so that the text part knows its fax
// rendition is out of date. Each open sets the word wrap to the window; the user may switch it
// off and on. Closing never asks: the view saves a modified text.
//
// The view owns its document.
#pragma once

#include "platform/base/Result.h"
#include "platform/base/WinTypes.h"
#include "platform/rtf/RtfError.h"

#include <QString>
#include <functional>

class CResourceModuleStack;
class QTextDocument;

class CWordPadDoc
{
public:
    // Writes the text to the path, atomically.
    using Writer =
        std::function<kx::Result<void, kx::RtfError>(const QTextDocument&, const QString&)>;

    // Errors are reported in texts of the resource modules.
    explicit CWordPadDoc(const CResourceModuleStack& resources);

    // Reads the file into the text; FALSE (reported) when it cannot be read.
    bool OnOpenDocument(const QString& path, QTextDocument& text);
    // Writes the text to the document's path; FALSE (reported) when that failed.
    bool OnSaveDocument(const QTextDocument& text);
    // Sets the file's modification time to now, once per open; a file that cannot be opened for
    // writing keeps the stamp pending.
    void StampFileTime();

    const QString& GetPathName() const { return m_strPath; }
    // -1 before the first open, 0 no wrapping, 1 wrap to the window.
    int GetWordWrap() const { return m_nWordWrap; }
    void SetWordWrap(int nWordWrap) { m_nWordWrap = nWordWrap; }
    bool IsStampPending() const { return m_bStampPending; }
    // The writer saves go through (tests put one that fails).
    void SetWriter(Writer writer) { m_writer = std::move(writer); }

private:
    void ReportFileError(UINT nPromptId, const QString& path) const;

    const CResourceModuleStack& m_resources;
    QString m_strPath;
    bool m_bStampPending = true;
    int m_nWordWrap = -1;
    Writer m_writer;
};
