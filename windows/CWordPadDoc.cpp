/*
 * Ties a text held by the view to one file path. A successful open sets the path, the pending
 * stamp and the wrap mode together; saving and stamping then work on that path, and a failed open
 * changes none of the three.
 */
#include "windows/CWordPadDoc.h"

#include "platform/resources/CResourceModuleStack.h"
#include "platform/rtf/CRtfReader.h"
#include "platform/rtf/CRtfWriter.h"
#include "resources/module/DialogIds.h"
#include "uisupport/MessageBox.h"

#include <QDateTime>
#include <QFile>
#include <QTextDocument>

CWordPadDoc::CWordPadDoc(const CResourceModuleStack& resources)
    : m_resources(resources), m_writer(&kx::CRtfWriter::WriteFile)
{
}

bool CWordPadDoc::OnOpenDocument(const QString& path, QTextDocument& text)
{
    if (auto read = kx::CRtfReader::ReadFile(path, text); !read) {
        ReportFileError(IDS_TEXT_UNREADABLE, path);
        return false;
    }
    m_strPath = path;
    text.setModified(false);
    m_bStampPending = true;
    m_nWordWrap = 1;
    return true;
}

bool CWordPadDoc::OnSaveDocument(const QTextDocument& text)
{
    // An empty path, as before the first successful open, fails without calling the writer. The
    // text's modified flag is left to the caller.
    if (m_strPath.isEmpty() || !m_writer(text, m_strPath)) {
        ReportFileError(IDS_TEXT_NOT_SAVED, m_strPath);
        return false;
    }
    return true;
}

void CWordPadDoc::StampFileTime()
{
    if (!m_bStampPending)
        return;
    QFile file(m_strPath);
    // ExistingOnly keeps ReadWrite from creating an empty file where the text's file has gone.
    if (!file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly))
        return;
    if (file.setFileTime(QDateTime::currentDateTime(), QFileDevice::FileModificationTime))
        m_bStampPending = false;
}

void CWordPadDoc::ReportFileError(UINT nPromptId, const QString& path) const
{
    // Without the resource text the prompt is "%s" alone, so the box still shows the path.
    const std::string strPrompt = m_resources.Current().LoadString(nPromptId).value_or("%s");
    const QString text = QString::fromStdString(strPrompt).replace("%s", path);
    MessageBoxText(nullptr, text.toStdString(), 0, MB_OK | MB_ICONEXCLAMATION);
}
