// CDialogTemplateReader: a dialog template of the current resource module used as a layout,
// without showing a dialog.
//
// It reports the template's size and items (position, size, id, style, class, text) as stored,
// converts dialog units to pixels with the template's own font, and creates or destroys the items
// as controls (CDialogControls) of any visible window. The phone panel takes its layouts from
// skin templates this way, the splash window its text fields, the template-laid-out property
// sheet its frame and buttons, and dialogs add the controls of an extra template at the place of
// an anchor control. CDialog builds its own controls with it.
//
// Icon and bitmap statics show the picture their text names, from the module current when they
// are created.
//
// The template is read and checked when the reader is made (from the module current at that
// moment); a template that is missing or does not fit its data leaves the reader not loaded, and
// every accessor then answers its empty value. The reader keeps a copy of the template, so it
// does not depend on the module staying loaded. Items of a created set are stacked in template
// order (item 0 on top); the first item's control goes on top of the target's children when no
// earlier item and no anchor exist. The 3-D flag of the creating calls has no effect: Qt draws
// every control in the desktop's style.
#pragma once

#include "platform/resources/CDialogTemplate.h"
#include "platform/resources/ResourceTypes.h"
#include "platform/win/ui/CDialogUnits.h"

#include <QPoint>
#include <QSize>
#include <optional>

class CWidgetWnd;
class QWidget;

class CDialogTemplateReader
{
public:
    explicit CDialogTemplateReader(WORD id);
    explicit CDialogTemplateReader(const CResourceName& name);
    // A template already read, for callers that hold one.
    explicit CDialogTemplateReader(CDialogTemplate dialogTemplate);
    ~CDialogTemplateReader() { Free(); }
    CDialogTemplateReader(const CDialogTemplateReader&) = delete;
    CDialogTemplateReader& operator=(const CDialogTemplateReader&) = delete;

    // Drops the template and the measuring font; the reader is then not loaded.
    void Free();
    bool IsLoaded() const { return m_template.has_value(); }
    // Why the template could not be read, when it could not.
    const std::optional<ResourceFault>& GetLoadError() const { return m_loadError; }
    const CDialogTemplate* GetTemplate() const { return m_template ? &*m_template : nullptr; }
    const CResourceName& GetTemplateId() const { return m_id; }

    QPoint GetPos() const;
    QSize GetSize() const;
    DWORD GetStyle() const;
    int GetItemCount() const;
    QPoint GetItemPos(int n) const;
    QSize GetItemSize(int n) const;
    WORD GetItemId(int n) const;
    DWORD GetItemStyle(int n) const;
    // The class name ("STATIC" for the ordinal 0x0082); a null string when n is not an item.
    QString GetItemClass(int n) const;
    // The text field (a text, or an ordinal); nullptr when n is not an item.
    const DialogField* GetItemText(int n) const;

    // Dialog units to pixels with the template's font; FALSE, and the value unchanged, when the
    // reader is not loaded.
    BOOL MapPos(QPoint& point);
    BOOL MapSize(QSize& size);
    // The dialog-unit base of the template's font; nullptr when not loaded.
    const CDialogUnits* GetUnits();

    BOOL CreateItem(int n, CWidgetWnd& target, BOOL b3d = FALSE);
    // Every item, then each label joined to the control after it: a label's mnemonic moves the
    // focus to that control, and a control without a text of its own (an edit, a list) is named
    // for screen readers by the label, group box or check box before it. In a grid (a row of two
    // or more labels, then fields under them) a field is named by the label at the top of its
    // column, with its row's number when the column has more than one ("Number 2").
    int CreateItems(CWidgetWnd& target, BOOL b3d = FALSE);
    // The target's control for item n: by id, or for an item without id (0xFFFF) the first
    // control without id, from the top of the stacking order, of the same class (case ignored)
    // and exactly the same text.
    QWidget* FindItemWindow(int n, const CWidgetWnd& target) const;
    BOOL DestroyItem(int n, CWidgetWnd& target);
    int DestroyItems(CWidgetWnd& target);
    // The control of the target whose top-left corner offsets created items; 0 = none.
    void SetAnchorControl(WORD id) { m_wAnchorId = id; }

private:
    void Load();
    const DialogItem* Item(int n) const;
    void JoinLabels(const CWidgetWnd& target) const;
    void NameColumns(const CWidgetWnd& target) const;
    // A visible label with a text of its own, as a column's header may be.
    bool IsHeaderLabel(int n, const CWidgetWnd& target) const;

    CResourceName m_id;
    std::optional<CDialogTemplate> m_template;
    std::optional<ResourceFault> m_loadError;
    std::optional<CDialogUnits> m_units;
    WORD m_wAnchorId = 0;
};
