/*
 * Connects the editor view to the child window and the viewer frame around it. CreateWidget opens
 * the document's file in the view and links the text's modified state to the document's flag; from
 * then on commands arrive through OnCommand, and OnUpdateCommand decides which of them are
 * enabled. Both do nothing while there is no edit control, as after a failed open. Import, export
 * and printing first ask for a file or printer here and leave the work to the view. Destruction
 * closes the view before the viewer is told.
 */
#include "windows/CWordPadPane.h"

#include "platform/win/WinMessages.h"
#include "platform/win/ui/CCmdUI.h"
#include "platform/win/ui/CMDIChildWnd.h"
#include "resources/module/FaxViewIds.h"
#include "resources/module/StoreIds.h"
#include "resources/module/WindowsIds.h"
#include "store/CMessage.h"
#include "store/CStoreContext.h"
#include "store/CStoreHost.h"
#include "uisupport/PrintDialog.h"
#include "windows/CComponentFrame.h"
#include "windows/CRichTextEdit.h"
#include "windows/FileDialogs.h"

#include <QMdiSubWindow>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTextCursor>
#include <QTextDocument>

CWordPadPane::CWordPadPane(const CResourceModuleStack& resources)
    : m_resources(resources), m_view(resources)
{
}

CWordPadPane::~CWordPadPane()
{
    // The text is saved before the viewer hears that its document closed.
    CDocument* document = GetDocument();
    // Destroying the window makes the view handle WM_DESTROY, where it writes a modified text to
    // its file. The viewer must be told only after this, or it could act on a file that still
    // lacks the last changes.
    m_view.DestroyWindow();
    if (CComponentFrame* viewer = Viewer())
        viewer->OnDocumentClosed(document);
}

CComponentFrame* CWordPadPane::Viewer()
{
    // Null when the pane has no child window or when the surrounding frame is not a
    // CComponentFrame, so callers have to test the result.
    CMDIChildWnd* child = GetParentFrame();
    return child ? dynamic_cast<CComponentFrame*>(child->GetMDIFrame()) : nullptr;
}

std::string CWordPadPane::DataDirectory()
{
    const CComponentFrame* viewer = Viewer();
    return viewer ? viewer->GetMessage().Context().Host().GetDefaultDirectory() : std::string();
}

QWidget* CWordPadPane::CreateWidget(QWidget* parent)
{
    // The parent frame and the document must already be in place here, since both are used
    // directly.
    CMDIChildWnd* child = GetParentFrame();
    if (!m_view.Create(QString::fromStdString(GetDocument()->GetPathName()),
                       CWordPadView::Access::Editable, child->GetSafeHwnd())) {
        // Reported by the editor's document; the window goes again once it stands.
        child->PostMessage(WM_CLOSE);
        // The close is only posted, so creation runs to its end first; this empty widget gives the
        // window something to hold until then.
        return new QWidget(parent);
    }
    CDocument* document = GetDocument();
    // Connected after the file was read, so loading does not mark the document. The signal comes
    // only when the state flips: the first edit sends true, further edits send nothing, and the
    // setModified(false) after a save sends false. The edit control is the context object, so the
    // connection ends with it; the document must live at least that long.
    QObject::connect(m_view.GetEdit()->document(), &QTextDocument::modificationChanged,
                     m_view.GetEdit(),
                     [document](bool bModified) { document->SetModifiedFlag(bModified); });
    return m_view.GetWidget();
}

void CWordPadPane::OnInitialUpdate()
{
    if (CMDIChildWnd* child = GetParentFrame(); child && child->GetSubWindow())
        child->GetSubWindow()->showMaximized();
    if (m_view.GetEdit())
        m_view.GetEdit()->setFocus();
}

void CWordPadPane::SetReadOnly(BOOL bReadOnly)
{
    // The enabling in OnUpdateCommand reads this same state from the edit control, so the commands
    // follow without a flag of their own.
    if (m_view.GetEdit())
        m_view.GetEdit()->setReadOnly(bReadOnly != FALSE);
}

bool CWordPadPane::Save()
{
    CRichTextEdit* edit = m_view.GetEdit();
    // Writes even an unmodified text, unlike QueryClose.
    if (!edit || !m_view.GetDocument().OnSaveDocument(*edit->document()))
        return false;
    // Cleared only after a successful write; through the connection made in CreateWidget this also
    // clears the document's flag.
    edit->document()->setModified(false);
    return true;
}

// --- Commands ------------------------------------------------------------------------------

BOOL CWordPadPane::OnCommand(UINT nID)
{
    CRichTextEdit* edit = m_view.GetEdit();
    if (!edit)
        return FALSE;
    switch (nID) {
    case ID_EDIT_UNDO:
        edit->undo();
        return TRUE;
    case ID_EDIT_CUT:
        edit->cut();
        return TRUE;
    case ID_EDIT_COPY:
        edit->copy();
        return TRUE;
    case ID_EDIT_PASTE:
        edit->paste();
        return TRUE;
    case ID_EDIT_CLEAR:
        // A text cursor edits the document directly and bypasses the control's read-only state, so
        // it has to be tested here.
        if (!edit->isReadOnly())
            edit->textCursor().removeSelectedText();
        return TRUE;
    case ID_TEXT_IMPORT:
        OnImport();
        return TRUE;
    case ID_TEXT_EXPORT:
        OnExport();
        return TRUE;
    case ID_TEXT_FONT:
        m_view.ChooseFont();
        return TRUE;
    case ID_TEXT_WORD_WRAP:
        m_view.ToggleWordWrap();
        return TRUE;
    case ID_FILE_PRINT:
        OnPrint(true);
        return TRUE;
    case ID_FILE_PRINT_DIRECT:
        OnPrint(false);
        return TRUE;
    case ID_FILE_PRINT_PREVIEW:
        OnPrintPreview();
        return TRUE;
    default:
        return FALSE;
    }
}

BOOL CWordPadPane::OnUpdateCommand(CCmdUI& update)
{
    const CRichTextEdit* edit = m_view.GetEdit();
    if (!edit)
        return FALSE;
    const bool bSelection = edit->textCursor().hasSelection();
    const bool bWritable = !edit->isReadOnly();
    switch (update.m_nID) {
    case ID_EDIT_UNDO:
        update.Enable(bWritable && edit->document()->isUndoAvailable());
        return TRUE;
    case ID_EDIT_CUT:
    case ID_EDIT_CLEAR:
        update.Enable(bWritable && bSelection);
        return TRUE;
    // Copying leaves the text as it is, so a selection is enough even when the text is read-only.
    case ID_EDIT_COPY:
        update.Enable(bSelection);
        return TRUE;
    case ID_EDIT_PASTE:
        update.Enable(m_view.CanPaste());
        return TRUE;
    case ID_TEXT_IMPORT:
        update.Enable(m_view.CanImport());
        return TRUE;
    case ID_TEXT_EXPORT:
        update.Enable(m_view.CanExport());
        return TRUE;
    case ID_TEXT_FONT:
        // A font change is a change of the text: not in a text that is only read.
        update.Enable(bWritable);
        return TRUE;
    case ID_TEXT_WORD_WRAP:
        // Wrapping changes only the display, so it stays available in a read-only text.
        update.Enable(TRUE);
        update.SetCheck(m_view.IsWordWrap() ? 1 : 0);
        return TRUE;
    case ID_FILE_PRINT:
    case ID_FILE_PRINT_DIRECT:
    case ID_FILE_PRINT_PREVIEW:
        update.Enable(TRUE);
        return TRUE;
    default:
        return FALSE;
    }
}

void CWordPadPane::OnImport()
{
    std::string path;
    if (!BrowseForFile(m_resources, m_view.GetWidget(), DataDirectory(), IDS_SAVE_TEXT_FILTER,
                       IDS_TEXT_IMPORT_TITLE, IDH_TEXT_FILES, path) ||
        path.empty())
        return;
    // The view itself reports a file that cannot be read, so the result is not needed here.
    m_view.Import(QString::fromStdString(path));
}

void CWordPadPane::OnExport()
{
    std::string path;
    if (!SaveFileAs(m_resources, m_view.GetWidget(), DataDirectory(), IDS_SAVE_TEXT_FILTER,
                    IDS_TEXT_EXPORT_TITLE, IDH_TEXT_FILES, path, IDS_TEXT_EXPORT_PREFIX) ||
        path.empty())
        return;
    // Only the selected text is written, in a format the view chooses by the file's extension.
    m_view.Export(QString::fromStdString(path));
}

void CWordPadPane::OnPrint(bool bDialog)
{
    // A default-constructed QPrinter stands for the system's default printer, which is where a
    // direct print goes.
    QPrinter printer;
    if (bDialog) {
        QPrintDialog dialog(&printer, m_view.GetWidget());
        NamePrintDialogControls(dialog, m_resources);
        if (dialog.exec() != QDialog::Accepted)
            return;
    }
    // Print sets its own paper size and margins on the printer, replacing those picked in the
    // dialog.
    m_view.Print(printer);
}

void CWordPadPane::OnPrintPreview()
{
    QPrintPreviewDialog preview(m_view.GetWidget());
    // The preview asks for its pages through this signal while exec runs, so the connection must
    // come first. Using the same Print as the real output keeps the two alike.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [this](QPrinter* printer) { m_view.Print(*printer); });
    preview.exec();
}
