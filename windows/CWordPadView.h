// CWordPadView: the view of the text-message editor: a rich-text editing widget on the text of a
// CWordPadDoc.
//
// Every change restarts a one-second window timer; when the live timer fires, the document stamps
// its file's modification time (once per open). Closing (WM_DESTROY) saves a modified text to its
// file, unasked, and runs a timer still pending, so a change made within the last second still
// stamps. Import puts a file's text into the selection (rich text for a name ending in ".rtf" in
// any case, else plain text); export writes the selection to a file the same way, atomically.
// Printing lays the text out on a 12240 x 15840-twip page with 460-twip margins. A text outside
// Drafts and Fax on Demand opens read-only: import, paste and fonts are off, copy and export
// work. The font dialog changes only what the user set or what the whole selection shares.
//
// The text frame creates the view with its document path and destroys it.
#pragma once

#include "platform/win/ui/CWidgetWnd.h"
#include "windows/CWordPadDoc.h"

class CRichTextEdit;
struct FontChoice;
class QPagedPaintDevice;

class CWordPadView : public CWidgetWnd
{
public:
    enum class Access
    {
        ReadOnly,
        Editable
    };

    // The editor's name, its document's reports and the font dialog come from the resource
    // modules.
    explicit CWordPadView(const CResourceModuleStack& resources);
    ~CWordPadView() override;

    // Creates the view on the file; FALSE (reported by the document) when it cannot be read.
    BOOL Create(const QString& path, Access access, HWND parent = {});

    CWordPadDoc& GetDocument() { return m_doc; }
    CRichTextEdit* GetEdit() const { return m_pEdit; }
    bool IsModified() const;
    // Before its frame closes: a modified text is saved; FALSE when that failed, so the frame
    // stays open and the typed text is not lost.
    bool QueryClose();

    bool CanImport() const;
    bool CanExport() const;
    bool CanPaste() const;
    // FALSE (after the message) when the file could not be read or written.
    bool Import(const QString& path);
    bool Export(const QString& path);
    // Runs the font dialog on the selection and applies its answer; FALSE when cancelled.
    bool ChooseFont();
    // The font dialog's answer, applied to the selection.
    void ApplyFontChoice(const FontChoice& choice);
    // Switches the document's word wrap between none and the window's width.
    void ToggleWordWrap();
    bool IsWordWrap() const { return m_doc.GetWordWrap() == 1; }
    // Lays the text out on the device's pages.
    void Print(QPagedPaintDevice& device) const;

    static constexpr UINT_PTR kChangeTimer = 1;
    static constexpr UINT kChangeDelay = 1000;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // Gives the text the document's word wrap.
    void WrapChanged();
    void SetUpdateTimer();
    void OnTimer(UINT_PTR id);
    void OnDestroy();

    const CResourceModuleStack& m_resources;
    CWordPadDoc m_doc;
    CRichTextEdit* m_pEdit = nullptr;
    UINT_PTR m_uTimerID = 0;
    bool m_bDelayUpdateItems = false;
};
