/*
 * Holds the rich-text control for one RTF file and carries out what is done to its text: import,
 * export, font, wrapping, printing and saving on close. Create loads the file through m_doc before
 * the window exists, and m_pEdit is non-null only while an editor is in use. Each change to the
 * text restarts a timer, and the file's time is stamped once typing has paused. WM_DESTROY saves a
 * modified text and then completes a stamp still waiting.
 */
#include "windows/CWordPadView.h"

#include "platform/file/CDurableFile.h"
#include "platform/resources/CResourceModuleStack.h"
#include "platform/rtf/CRtfFile.h"
#include "platform/win/WinMessages.h"
#include "resources/module/DialogIds.h"
#include "resources/module/StoreIds.h"
#include "uisupport/MessageBox.h"
#include "windows/CFontDialog.h"
#include "windows/CRichTextEdit.h"
#include "windows/FontChoice.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QPagedPaintDevice>
#include <QTextDocument>
#include <QTextDocumentFragment>

namespace {

// The paper and the margins of a printed text, in twips (1440 to the inch).
constexpr double kPaperWidth = 12240;
constexpr double kPaperHeight = 15840;
constexpr double kMargin = 460;
// An inch is 72 points, and 72 times 20 gives the 1440 twips above.
constexpr double kTwipsPerPoint = 20;

bool IsRtfName(const QString& path)
{
    // Only what follows the last dot counts, in either case: "letter.RTF" matches,
    // "letter.rtf.txt" does not.
    return QFileInfo(path).suffix().compare("rtf", Qt::CaseInsensitive) == 0;
}

} // namespace

CWordPadView::CWordPadView(const CResourceModuleStack& resources)
    : m_resources(resources), m_doc(resources)
{
}

CWordPadView::~CWordPadView()
{
    // The window has to go while this class's WindowProc is still in force. In the base destructor
    // virtual calls no longer reach it, and OnDestroy would not save the text.
    if (IsWindow())
        DestroyWindow();
}

BOOL CWordPadView::Create(const QString& path, Access access, HWND parent)
{
    auto pEdit = std::make_unique<CRichTextEdit>();
    // Reading comes before any window or member is set up, so a failure only drops the local
    // control and leaves m_pEdit null.
    if (!m_doc.OnOpenDocument(path, *pEdit->document()))
        return FALSE;
    pEdit->setReadOnly(access == Access::ReadOnly);
    // A screen reader names the editor as the message names its part: "Text".
    pEdit->setAccessibleName(QString::fromStdString(
        m_resources.Current().LoadString(IDS_TEXT_SINGLE_PART).value_or("")));
    // Ownership passes to CreateVisible below; this plain pointer is kept for access only.
    m_pEdit = pEdit.get();
    WrapChanged();
    // Connected after loading, so that filling the text does not count as a change and start the
    // timer.
    QObject::connect(m_pEdit->document(), &QTextDocument::contentsChanged, m_pEdit,
                     [this] { SetUpdateTimer(); });
    if (!CreateVisible(std::move(pEdit), {}, parent)) {
        // The control was moved into the failed call, so the pointer must not be used again.
        m_pEdit = nullptr;
        return FALSE;
    }
    return TRUE;
}

bool CWordPadView::IsModified() const
{
    return m_pEdit && m_pEdit->document()->isModified();
}

bool CWordPadView::QueryClose()
{
    if (!IsModified())
        return true;
    // After a failed write the text stays modified, so a later close tries to save it again.
    if (!m_doc.OnSaveDocument(*m_pEdit->document()))
        return false;
    m_pEdit->document()->setModified(false);
    return true;
}

bool CWordPadView::CanImport() const
{
    return m_pEdit && !m_pEdit->isReadOnly();
}

bool CWordPadView::CanExport() const
{
    return m_pEdit && m_pEdit->textCursor().hasSelection();
}

bool CWordPadView::CanPaste() const
{
    const QMimeData* pData = QApplication::clipboard()->mimeData();
    return m_pEdit && !m_pEdit->isReadOnly() && pData && !pData->formats().isEmpty();
}

bool CWordPadView::Import(const QString& path)
{
    if (!CanImport())
        return false;
    m_pEdit->setFocus();
    QFile file(path);
    bool bRead = file.open(QIODevice::ReadOnly);
    const QByteArray bytes = bRead ? file.readAll() : QByteArray();
    // readAll does not signal failure by itself; the file's error state tells a failed read from
    // an empty file. An empty text file gives zero bytes and NoError, and so imports successfully.
    bRead = bRead && file.error() == QFileDevice::NoError;
    if (bRead) {
        // RTF can still be refused by InsertRtf, and its result then leads to the same message as
        // an unreadable file. Any other extension is decoded as text and inserted at the cursor,
        // replacing a selection.
        if (IsRtfName(path))
            bRead = m_pEdit->InsertRtf(bytes);
        else
            m_pEdit->textCursor().insertText(kx::CRtfFile::DecodeText(bytes));
    }
    if (!bRead) {
        MessageBoxId(this, IDS_IMPORT_FAILED, 0, MB_OK | MB_ICONWARNING);
        return false;
    }
    m_pEdit->document()->setModified(true);
    return true;
}

bool CWordPadView::Export(const QString& path)
{
    if (!CanExport())
        return false;
    m_pEdit->setFocus();
    // An RTF name keeps the selection's formatting; any other name gets bare text in UTF-8.
    const QByteArray bytes = IsRtfName(path)
                                 ? m_pEdit->SelectionRtf()
                                 : m_pEdit->textCursor().selection().toPlainText().toUtf8();
    // Written aside and put in place whole: a failure leaves whatever file was there.
    const bool bWritten =
        kx::SaveFileDurably(path, bytes, kx::CDurableFile::Reporting::ByCaller).ok();
    if (!bWritten)
        MessageBoxId(this, IDS_EXPORT_FAILED, 0, MB_OK | MB_ICONWARNING);
    return bWritten;
}

bool CWordPadView::ChooseFont()
{
    if (!m_pEdit || m_pEdit->isReadOnly())
        return false;
    CFontDialog dialog(m_resources, FontChoiceFromSelection(m_pEdit->textCursor()), m_pEdit);
    if (dialog.DoModal() != IDOK)
        return false;
    ApplyFontChoice(dialog.GetChoice());
    return true;
}

void CWordPadView::ApplyFontChoice(const FontChoice& choice)
{
    // Merging sets only the properties present in the format and keeps the others. It acts on the
    // selection, or without one on the text typed next. The control must exist.
    m_pEdit->mergeCurrentCharFormat(CharFormatFromFontChoice(choice));
}

void CWordPadView::ToggleWordWrap()
{
    // Everything but 1 turns wrapping on: 1 becomes 0, while 0 and the initial -1 become 1.
    m_doc.SetWordWrap(m_doc.GetWordWrap() == 1 ? 0 : 1);
    WrapChanged();
}

void CWordPadView::WrapChanged()
{
    if (!m_pEdit)
        return;
    // Before the first open the value is -1, which matches neither case and leaves the control's
    // mode alone.
    if (m_doc.GetWordWrap() == 0)
        m_pEdit->setLineWrapMode(QTextEdit::NoWrap);
    else if (m_doc.GetWordWrap() == 1)
        m_pEdit->setLineWrapMode(QTextEdit::WidgetWidth);
}

void CWordPadView::Print(QPagedPaintDevice& device) const
{
    // 12240 / 20 = 612 and 15840 / 20 = 792 points, a page of 8.5 by 11 inches; the margin is 460
    // / 20 = 23 points.
    device.setPageSize(QPageSize(
        QSizeF(kPaperWidth / kTwipsPerPoint, kPaperHeight / kTwipsPerPoint), QPageSize::Point));
    const double margin = kMargin / kTwipsPerPoint;
    device.setPageMargins(QMarginsF(margin, margin, margin, margin), QPageLayout::Point);
    m_pEdit->document()->print(&device);
}

LRESULT CWordPadView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_TIMER:
        OnTimer(static_cast<UINT_PTR>(wParam));
        return 0;
    case WM_DESTROY:
        OnDestroy();
        // Passed on to the base class after the save, unlike the timer message, which ends here.
        break;
    default:
        break;
    }
    return CWidgetWnd::WindowProc(message, wParam, lParam);
}

void CWordPadView::SetUpdateTimer()
{
    // The old timer is dropped at each change, so the delay counts from the last one and steady
    // typing does not touch the file.
    if (m_uTimerID != 0)
        KillTimer(m_uTimerID);
    m_uTimerID = SetTimer(kChangeTimer, kChangeDelay);
    if (m_uTimerID != 0) {
        m_bDelayUpdateItems = true;
        return;
    }
    // No timer could be set, so the file is stamped at once; StampFileTime returns early when the
    // stamp is already done.
    m_doc.StampFileTime();
}

void CWordPadView::OnTimer(UINT_PTR id)
{
    // Only the live change timer counts; a message of another id is not this timer's.
    if (id == 0 || id != m_uTimerID)
        return;
    KillTimer(m_uTimerID);
    // Zero means that no timer is running; SetUpdateTimer and OnDestroy both rely on it.
    m_uTimerID = 0;
    if (m_bDelayUpdateItems)
        m_doc.StampFileTime();
    m_bDelayUpdateItems = false;
}

void CWordPadView::OnDestroy()
{
    if (!m_pEdit)
        return;
    // Saved before the stamp, because the save replaces the file and the new time has to land on
    // the new one.
    QueryClose();
    // A change made just before closing is still waiting for its timer, so the handler is called
    // directly; it also stops the timer.
    if (m_uTimerID != 0)
        OnTimer(m_uTimerID);
}
