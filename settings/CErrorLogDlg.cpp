/*
 * Runs the error log through a modal dialog. Show does all reading and writing of the log; the
 * dialog itself works on m_strText, which Show sets before DoModal and takes back after OK.
 * UpdateControls carries that text into the edit and sets which controls are usable, while
 * OnDelete shortens both the edit and m_strText. OnSaveAs reads the edit directly and leaves
 * m_strText alone.
 */
#include "settings/CErrorLogDlg.h"

#include "platform/file/CDurableFile.h"
#include "platform/resources/CResourceModuleStack.h"
#include "platform/win/WinMessages.h"
#include "platform/win/ui/CDialogControls.h"
#include "resources/module/OptionsIds.h"
#include "settings/COptionsHost.h"
#include "uisupport/ErrorLog.h"
#include "uisupport/MessageBox.h"
#include "windows/FileDialogs.h"

#include <QApplication>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QTextCursor>

namespace {

// Null when the control is missing or is not a plain-text edit, so callers test the result before
// using it.
QPlainTextEdit* logEdit(const CDialog& dlg)
{
    return qobject_cast<QPlainTextEdit*>(dlg.GetDlgItem(IDC_ERRORLOG_TEXT));
}

} // namespace

CErrorLogDlg::CErrorLogDlg(CWnd* pParent, COptionsHost* pHost, CResourceModuleStack& resources)
    : CContextHelpDialog(IDD_ERROR_LOG, pParent), m_pHost(pHost), m_resources(resources)
{
}

void CErrorLogDlg::Show(CWnd* pParent, COptionsHost* pHost, CResourceModuleStack& resources,
                        const std::string& strPath)
{
    auto first = ReadErrorLog(strPath);
    if (!first) {
        MessageBoxId(pParent, IDS_ERRORLOG_UNREADABLE, 0, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // An empty log goes; under the log's lock, so that an entry reported meanwhile stays.
    if (first.value().empty())
        (void)RewriteErrorLog(strPath, 0, {});

    // Text and folder must be in place before DoModal, because OnInitDialog already shows
    // m_strText. The dialog gets a copy; the text first read stays unchanged for the size needed
    // after OK.
    CErrorLogDlg dlg(pParent, pHost, resources);
    dlg.m_strText = first.value();
    dlg.m_strSaveFolder =
        QFileInfo(QString::fromStdString(strPath)).absolutePath().toStdString() + '/';
    if (dlg.DoModal() != IDOK)
        return;
    // The size is that of the log as first read, not of the kept text: it tells how much of the
    // file the kept text replaces, so that entries appended behind it survive.
    if (!RewriteErrorLog(strPath, first.value().size(), dlg.m_strText))
        MessageBoxId(pParent, IDS_ERRORLOG_NOT_WRITTEN, 0, MB_OK | MB_ICONEXCLAMATION);
}

const DWORD* CErrorLogDlg::GetHelpIds() const
{
    // Pairs of control id and help id, closed by a pair of zeros. The table is static because the
    // caller keeps using the pointer after the return.
    static const DWORD kHelpIds[] = {IDC_ERRORLOG_TEXT,
                                     HIDC_ERRORLOG_TEXT,
                                     IDOK,
                                     HIDC_ERRORLOG_OK,
                                     IDC_ERRORLOG_DELETE,
                                     HIDC_ERRORLOG_DELETE,
                                     IDC_ERRORLOG_SAVEAS,
                                     HIDC_ERRORLOG_SAVEAS,
                                     0,
                                     0};
    return kHelpIds;
}

BOOL CErrorLogDlg::OnInitDialog()
{
    CContextHelpDialog::OnInitDialog();
    // An entry is one line however long; it wraps at the edit's width, so that all of it shows.
    if (QPlainTextEdit* edit = logEdit(*this))
        edit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    UpdateControls();
    return TRUE;
}

BOOL CErrorLogDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
        case IDC_ERRORLOG_DELETE:
            OnDelete();
            return TRUE;
        case IDC_ERRORLOG_SAVEAS:
            OnSaveAs();
            return TRUE;
        default:
            break;
        }
    }
    return CContextHelpDialog::OnCommand(wParam, lParam);
}

void CErrorLogDlg::UpdateControls()
{
    // The empty state shows a placeholder in the edit while m_strText stays empty, so the
    // placeholder is never taken for log text on OK.
    const bool bText = !m_strText.empty();
    if (bText) {
        if (m_pHost)
            m_pHost->ClearError();
        SetDlgItemText(IDC_ERRORLOG_TEXT, m_strText);
    } else {
        SetDlgItemText(IDC_ERRORLOG_TEXT,
                       m_resources.Current().LoadString(IDS_ERRORLOG_EMPTY).value_or(""));
        // The focus moves to OK before the loop below disables the three controls; otherwise the
        // keyboard focus would sit on a control that is about to be disabled.
        QWidget* focus = QApplication::focusWidget();
        for (int id : {IDC_ERRORLOG_DELETE, IDC_ERRORLOG_TEXT, IDC_ERRORLOG_SAVEAS})
            if (focus && focus == GetDlgItem(id))
                GotoDlgCtrl(GetDlgItem(IDOK));
    }
    for (int id : {IDC_ERRORLOG_DELETE, IDC_ERRORLOG_TEXT, IDC_ERRORLOG_SAVEAS})
        EnableDlgItem(id, bText ? TRUE : FALSE);
}

void CErrorLogDlg::OnDelete()
{
    QPlainTextEdit* edit = logEdit(*this);
    if (!edit)
        return;
    QTextCursor cursor = edit->textCursor();
    const int length = static_cast<int>(edit->toPlainText().size());
    // No selection counts as everything, and so does one from 0 to the end: with 120 characters, a
    // selection from 0 to 120 takes this path, one from 0 to 119 does not.
    const bool bAll =
        !cursor.hasSelection() || (cursor.selectionStart() == 0 && cursor.selectionEnd() >= length);
    if (bAll) {
        edit->clear();
        m_strText.clear();
        UpdateControls();
        return;
    }
    // At least one character is left here, since a full selection was handled above, so the
    // controls stay enabled and UpdateControls is not needed.
    cursor.removeSelectedText();
    // textCursor returned a copy; setting it back puts the edit's caret where the text was
    // removed.
    edit->setTextCursor(cursor);
    m_strText = edit->toPlainText().toStdString();
}

void CErrorLogDlg::OnSaveAs()
{
    std::string strPath;
    if (!SaveFileAs(m_resources, GetWidget(), m_strSaveFolder, IDS_ERRORLOG_FILE_TYPES,
                    IDS_ERRORLOG_SAVE_TITLE, 10000, strPath, IDS_ERRORLOG_SAVE_PREFIX) ||
        strPath.empty())
        return;
    QPlainTextEdit* edit = logEdit(*this);
    if (!edit)
        return;
    // Qt separates the paragraphs of selectedText with U+2029 instead of a line feed. The
    // replacement gives a saved selection the same line ends as the whole text from toPlainText.
    const QTextCursor cursor = edit->textCursor();
    const QByteArray text =
        (cursor.hasSelection() ? cursor.selectedText().replace(QChar::ParagraphSeparator, '\n')
                               : edit->toPlainText())
            .toUtf8();
    // Reporting is left to the caller, so this message is how the user learns that the copy was
    // not written.
    if (!kx::SaveFileDurably(QString::fromStdString(strPath), text,
                             kx::CDurableFile::Reporting::ByCaller))
        MessageBoxId(this, IDS_ERRORLOG_SAVE_FAILED, 0, MB_OK | MB_ICONEXCLAMATION);
}
