#include "windows/CNoteDlg.h"

#include "platform/win/ui/CDataExchange.h"
#include "resources/module/WindowsIds.h"

#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextCursor>

CNoteDlg::CNoteDlg(CWnd* pParent) : CContextHelpDialog(IDD_NOTE, pParent) {}

const DWORD* CNoteDlg::GetHelpIds() const
{
    static const DWORD kHelpIds[] = {IDC_NOTE_TEXT, HIDC_NOTE_TEXT, 0, 0};
    return kHelpIds;
}

BOOL CNoteDlg::OnInitDialog()
{
    CContextHelpDialog::OnInitDialog();
    auto* pEdit = qobject_cast<QPlainTextEdit*>(GetDlgItem(IDC_NOTE_TEXT));
    if (!pEdit)
        return TRUE;
    pEdit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // A multi-line edit has no length limit of its own: what goes past it is taken off again,
    // typed or pasted, without splitting a character.
    QObject::connect(pEdit, &QPlainTextEdit::textChanged, pEdit, [pEdit] {
        const QString text = pEdit->toPlainText();
        if (text.size() <= kMaxNoteChars)
            return;
        int cut = kMaxNoteChars;
        if (text.at(cut - 1).isHighSurrogate())
            --cut;
        const QSignalBlocker blocker(pEdit);
        pEdit->setPlainText(text.left(cut));
        pEdit->moveCursor(QTextCursor::End);
    });
    return TRUE;
}

void CNoteDlg::DoDataExchange(CDataExchange* pDX)
{
    DDX_Text(pDX, IDC_NOTE_TEXT, m_strNote);
}
