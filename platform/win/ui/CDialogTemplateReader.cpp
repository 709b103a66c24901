/*
 * Turns a parsed dialog template into child widgets of a window, and finds or deletes them again
 * later. The template is fetched and parsed once, at construction, and the accessors then only
 * read that copy. Creation runs in template order because each control is stacked under an earlier
 * one, and labels are joined to fields only when the whole set exists. No widget pointers are
 * kept: each lookup searches the target's children anew, by id or by class and text, so the
 * controls do not depend on the reader's lifetime.
 */
#include "platform/win/ui/CDialogTemplateReader.h"

#include "platform/resources/CResourceModuleStack.h"
#include "platform/win/WinApi.h"
#include "platform/win/ui/CDialogControls.h"
#include "platform/win/ui/CWidgetWnd.h"
#include "platform/win/ui/DialogConstants.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QWidget>
#include <vector>

CDialogTemplateReader::CDialogTemplateReader(WORD id) : m_id(id)
{
    Load();
}

CDialogTemplateReader::CDialogTemplateReader(const CResourceName& name) : m_id(name)
{
    Load();
}

// Nothing is looked up here, so the id stays 0 and no load error is ever set.
CDialogTemplateReader::CDialogTemplateReader(CDialogTemplate dialogTemplate)
    : m_id(WORD{0}), m_template(std::move(dialogTemplate))
{
}

// On failure m_template stays empty, which is what IsLoaded tests, and m_loadError holds the
// reason.
void CDialogTemplateReader::Load()
{
    const CResourceModule& module = CResourceModuleStack::Process().Current();
    auto data = module.Find(RT_DIALOG, m_id);
    if (!data) {
        m_loadError = data.error();
        return;
    }
    auto parsed = CDialogTemplate::Parse(data.value());
    if (!parsed) {
        m_loadError = parsed.error();
        // A parse error knows only the data, so the module and dialog are put in front of it; an
        // error from Find is passed on as it came.
        m_loadError->detail =
            module.Name() + ": dialog " + m_id.ToString() + ": " + m_loadError->detail;
        return;
    }
    m_template = std::move(parsed).value();
}

// Pointers handed out by GetTemplate, GetItemText and GetUnits point into these two members and
// end here. The id and the load error remain.
void CDialogTemplateReader::Free()
{
    m_units.reset();
    m_template.reset();
}

// The item accessors, CreateItem and FindItemWindow all rely on this one bounds check, so they may
// be called with an index out of range or on an unloaded reader.
const DialogItem* CDialogTemplateReader::Item(int n) const
{
    if (!m_template || n < 0 || static_cast<std::size_t>(n) >= m_template->m_items.size())
        return nullptr;
    return &m_template->m_items[static_cast<std::size_t>(n)];
}

QPoint CDialogTemplateReader::GetPos() const
{
    return m_template ? QPoint(m_template->m_x, m_template->m_y) : QPoint(-1, -1);
}

QSize CDialogTemplateReader::GetSize() const
{
    return m_template ? QSize(m_template->m_cx, m_template->m_cy) : QSize(-1, -1);
}

DWORD CDialogTemplateReader::GetStyle() const
{
    return m_template ? m_template->m_dwStyle : 0;
}

int CDialogTemplateReader::GetItemCount() const
{
    return m_template ? static_cast<int>(m_template->m_items.size()) : 0;
}

QPoint CDialogTemplateReader::GetItemPos(int n) const
{
    const DialogItem* item = Item(n);
    return item ? QPoint(item->x, item->y) : QPoint(-1, -1);
}

QSize CDialogTemplateReader::GetItemSize(int n) const
{
    const DialogItem* item = Item(n);
    return item ? QSize(item->cx, item->cy) : QSize(-1, -1);
}

WORD CDialogTemplateReader::GetItemId(int n) const
{
    const DialogItem* item = Item(n);
    return item ? item->id : 0;
}

DWORD CDialogTemplateReader::GetItemStyle(int n) const
{
    const DialogItem* item = Item(n);
    return item ? item->style : 0;
}

QString CDialogTemplateReader::GetItemClass(int n) const
{
    const DialogItem* item = Item(n);
    return item ? item->ClassName() : QString();
}

const DialogField* CDialogTemplateReader::GetItemText(int n) const
{
    const DialogItem* item = Item(n);
    return item ? &item->text : nullptr;
}

// The font is measured on the first call and the result kept until Free, so reading a template's
// items alone needs no font.
const CDialogUnits* CDialogTemplateReader::GetUnits()
{
    if (!m_template)
        return nullptr;
    if (!m_units)
        m_units.emplace(CDialogUnits::TemplateFont(*m_template));
    return &*m_units;
}

BOOL CDialogTemplateReader::MapPos(QPoint& point)
{
    const CDialogUnits* units = GetUnits();
    if (!units)
        return FALSE;
    point = units->MapPoint(point.x(), point.y());
    return TRUE;
}

BOOL CDialogTemplateReader::MapSize(QSize& size)
{
    const CDialogUnits* units = GetUnits();
    if (!units)
        return FALSE;
    size = units->MapSize(size.width(), size.height());
    return TRUE;
}

BOOL CDialogTemplateReader::CreateItem(int n, CWidgetWnd& target, BOOL /*b3d*/)
{
    const DialogItem* item = Item(n);
    QWidget* parent = target.GetWidget();
    if (!item || !parent)
        return FALSE;
    // An anchor id that the target has no control for acts like no anchor: the offset is (0, 0)
    // and the item is still created.
    QWidget* anchor = m_wAnchorId ? CDialogControls::FindControl(parent, m_wAnchorId) : nullptr;
    const QPoint offset = anchor ? anchor->pos() : QPoint(0, 0);

    // Directly below the nearest earlier item that exists, else below the anchor; found before
    // the new control exists, so that it cannot find itself.
    QWidget* above = nullptr;
    for (int earlier = n - 1; earlier >= 0 && !above; --earlier)
        above = FindItemWindow(earlier, target);
    if (!above)
        above = anchor;

    QPoint pos(item->x, item->y);
    QSize size(item->cx, item->cy);
    // The results can be ignored, since an existing item means that the template is loaded.
    MapPos(pos);
    MapSize(size);
    // Notifications go through the handle, so that a control outliving its window's object
    // reaches nothing.
    const HWND hWnd = target.GetSafeHwnd();
    const auto notify = [hWnd](UINT message, WPARAM wParam, LPARAM lParam) {
        ::SendMessage(hWnd, message, wParam, lParam);
    };
    // An ordinal is no caption, so the control starts with an empty text. FindItemWindow applies
    // the same rule when it compares texts.
    const QString text = item->text.ordinal ? QString() : item->text.text;
    QWidget* control =
        CDialogControls::Create(item->ClassName(), item->style, text, item->id, parent, notify);
    if (!control)
        return FALSE;
    // A combo box's height in a template includes its dropped-down list; the box itself is one
    // line high.
    if (qobject_cast<QComboBox*>(control))
        size.setHeight(control->sizeHint().height());
    // The anchor's position is already in pixels, so it is added after the mapping. With a base of
    // 6 by 13, an item at (7, 7) sized 50 by 14 maps to (11, 11) and 75 by 23; an anchor at (100,
    // 40) moves it to (111, 51).
    control->setGeometry(QRect(pos + offset, size));
    // An icon or bitmap static names its picture by the ordinal in its text.
    const DWORD kind = item->style & SS_TYPEMASK;
    auto* label = qobject_cast<QLabel*>(control);
    if (label && item->text.ordinal && (kind == SS_ICON || kind == SS_BITMAP)) {
        const CResourceModule& module = CResourceModuleStack::Process().Current();
        auto picture = kind == SS_ICON ? module.LoadIcon(*item->text.ordinal)
                                       : module.LoadBitmap(*item->text.ordinal);
        // A picture that cannot be loaded leaves the label empty; the item still counts as
        // created.
        if (picture)
            label->setPixmap(QPixmap::fromImage(picture.value()));
    }

    // Qt puts a new child on top of its siblings. Moving it directly under its predecessor gives
    // item 0 above item 1 above item 2, the order that FindItemWindow's search from the top
    // depends on.
    if (above)
        control->stackUnder(above);
    return TRUE;
}

// Ascending order lets each item find its predecessor for stacking. Items that fail are skipped
// and not counted.
int CDialogTemplateReader::CreateItems(CWidgetWnd& target, BOOL b3d)
{
    int created = 0;
    for (int n = 0; n < GetItemCount(); ++n)
        created += CreateItem(n, target, b3d) ? 1 : 0;
    JoinLabels(target);
    return created;
}

namespace {

// A caption as a screen reader says it: "&&" is an ampersand, a single "&" marks the mnemonic.
QString withoutMnemonic(const QString& text)
{
    QString plain;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The character after an ampersand is copied without being examined, so "Save && E&xit"
        // becomes "Save & Exit". An ampersand at the very end has nothing to mark and is kept.
        if (text[i] == '&' && i + 1 < text.size())
            ++i;
        plain += text[i];
    }
    return plain;
}

bool hasLabel(const QWidget* control)
{
    const QWidget* parent = control->parentWidget();
    // Without a parent, a hidden label would have no owner, so the answer is true and setName
    // makes none.
    if (!parent)
        return true;
    for (const QLabel* label : parent->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        if (label->buddy() == control)
            return true;
    return false;
}

void setName(QWidget* control, const QString& name)
{
    control->setAccessibleName(name);
    auto* combo = qobject_cast<QComboBox*>(control);
    if (!combo)
        return;
    // An editable combo box is reached through its edit. A combo box gives the accessibility
    // bus its choice or its text as its name; a screen reader names it by the label it is the
    // buddy of: a hidden one of its own where no label of the template is, gone with the box.
    if (combo->lineEdit())
        combo->lineEdit()->setAccessibleName(name);
    if (!hasLabel(combo)) {
        auto* label = new QLabel(name, combo->parentWidget());
        // The name is meant literally; left to detect the format, Qt could take one that looks
        // like markup for rich text.
        label->setTextFormat(Qt::PlainText);
        label->hide();
        label->setBuddy(combo);
        QObject::connect(combo, &QObject::destroyed, label, &QObject::deleteLater);
    }
}

} // namespace

// Visibility is taken from the template's style, because a Qt widget does not count as visible
// while its window is still hidden. Blank labels are refused since they could name nothing.
bool CDialogTemplateReader::IsHeaderLabel(int n, const CWidgetWnd& target) const
{
    auto* label = qobject_cast<QLabel*>(FindItemWindow(n, target));
    return label && (GetItemStyle(n) & WS_VISIBLE) && !label->text().trimmed().isEmpty();
}

// Works on template coordinates, not pixels, and needs exact matches. For labels "Name" at (10,
// 10) and "Number" at (80, 10) followed by edits at (10, 24), (80, 24), (10, 38) and (80, 38), the
// edits become "Name 1", "Number 1", "Name 2" and "Number 2".
void CDialogTemplateReader::NameColumns(const CWidgetWnd& target) const
{
    const int count = GetItemCount();
    for (int first = 0; first < count;) {
        // A header row: two or more labels side by side on one line.
        int fields = first;
        while (fields < count && IsHeaderLabel(fields, target) && Item(fields)->y == Item(first)->y)
            ++fields;
        if (fields - first < 2) {
            // With no label or a single one, the scan moves on by exactly one item, so the loop
            // always advances.
            first = fields > first ? fields : first + 1;
            continue;
        }
        // The fields under it, up to the next label or group box.
        int end = fields;
        // An item without a control does not end the block, because both casts give null for it.
        while (end < count) {
            QWidget* control = FindItemWindow(end, target);
            if (qobject_cast<QLabel*>(control) || qobject_cast<QGroupBox*>(control))
                break;
            ++end;
        }
        for (int header = first; header < fields; ++header) {
            const auto* label = qobject_cast<QLabel*>(FindItemWindow(header, target));
            // With SS_NOPREFIX an ampersand is ordinary text and has to stay in the name.
            const bool prefix = !(GetItemStyle(header) & SS_NOPREFIX);
            const QString title =
                (prefix ? withoutMnemonic(label->text()) : label->text()).trimmed();
            std::vector<QWidget*> column;
            for (int n = fields; n < end; ++n) {
                QWidget* control = FindItemWindow(n, target);
                // Buttons have captions of their own, and a name that is already set is kept. The
                // null test comes first because an item of the template may have no control in the
                // target.
                if (control && Item(n)->x == Item(header)->x && Item(n)->y > Item(header)->y &&
                    !qobject_cast<QAbstractButton*>(control) && control->accessibleName().isEmpty())
                    column.push_back(control);
            }
            for (std::size_t row = 0; row < column.size(); ++row)
                setName(column[row], column.size() > 1
                                         ? QStringLiteral("%1 %2").arg(title).arg(row + 1)
                                         : title);
        }
        // The block's end may itself be a label that begins the next header row, so it is examined
        // again.
        first = end;
    }
}

void CDialogTemplateReader::JoinLabels(const CWidgetWnd& target) const
{
    // Must run before the loop below, which names only controls still without a name. Otherwise
    // the first field of a grid would take the last header, the label just before it.
    NameColumns(target);
    QWidget* previous = nullptr;
    for (int n = 0; n < GetItemCount(); ++n) {
        QWidget* control = FindItemWindow(n, target);
        auto* label = qobject_cast<QLabel*>(previous);
        auto* group = qobject_cast<QGroupBox*>(previous);
        // A check box that switches the field after it on ("Cover page:") is that field's label.
        auto* check = qobject_cast<QCheckBox*>(previous);
        // Set before any continue, so that only direct neighbours are paired; an item without a
        // control breaks the chain.
        previous = control;
        if (!control || (!label && !group && !check))
            continue;
        // Group boxes and check boxes always have their mnemonics; a label unless it says
        // otherwise.
        const bool prefix = !label || !(GetItemStyle(n - 1) & SS_NOPREFIX);
        const QString text = label ? label->text() : group ? group->title() : check->text();
        // Done before the checks on names, so a control that already has a name still gets the
        // mnemonic. It also lets setName see that a combo box has its label and needs no hidden
        // one.
        if (label && prefix && text.contains('&'))
            label->setBuddy(control);
        const bool captioned = qobject_cast<QAbstractButton*>(control) ||
                               qobject_cast<QLabel*>(control) || qobject_cast<QGroupBox*>(control);
        // Captioned controls are read by their own text and need no name from a neighbour.
        if (captioned || !control->accessibleName().isEmpty())
            continue;
        const QString name = (prefix ? withoutMnemonic(text) : text).trimmed();
        if (name.isEmpty())
            continue;
        setName(control, name);
    }
}

QWidget* CDialogTemplateReader::FindItemWindow(int n, const CWidgetWnd& target) const
{
    const DialogItem* item = Item(n);
    const QWidget* parent = target.GetWidget();
    if (!item || !parent)
        return nullptr;
    // Any other id is enough by itself; class and text are not compared then.
    if (item->id != IDC_STATIC)
        return CDialogControls::FindControl(parent, item->id);
    const QString className = item->ClassName();
    const QString text = item->text.ordinal ? QString() : item->text.text;
    const QObjectList& children = parent->children();
    // Qt lists children from the bottom of the stacking order up.
    for (auto it = children.crbegin(); it != children.crend(); ++it) {
        auto* widget = qobject_cast<QWidget*>(*it);
        // Children without a control class are not template controls and are passed over, as are
        // controls with an id, even if their text matches.
        if (!widget || CDialogControls::ControlClass(widget).isNull() ||
            CDialogControls::ControlId(widget) != IDC_STATIC)
            continue;
        if (CDialogControls::ControlClass(widget).compare(className, Qt::CaseInsensitive) == 0 &&
            CDialogControls::GetText(widget) == text)
            return widget;
    }
    return nullptr;
}

BOOL CDialogTemplateReader::DestroyItem(int n, CWidgetWnd& target)
{
    QWidget* control = FindItemWindow(n, target);
    if (!control)
        return FALSE;
    // Deletion is immediate and also takes the widget out of its parent's children, so this must
    // not run while that control is handling an event.
    delete control;
    return TRUE;
}

int CDialogTemplateReader::DestroyItems(CWidgetWnd& target)
{
    int destroyed = 0;
    // Items without id that share class and text go one per turn: the topmost match is deleted,
    // and the next search finds the following one.
    for (int n = 0; n < GetItemCount(); ++n)
        destroyed += DestroyItem(n, target) ? 1 : 0;
    return destroyed;
}
