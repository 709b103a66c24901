/*
 * Makes Qt widgets for the window classes named in dialog templates, and gives the dialog code one
 * way to find such widgets and to read or set their text. Create picks the widget by class name,
 * turns style bits into widget settings and connects signals to the notify callback as WM_COMMAND
 * or scroll messages, partly through helpers. It then stores id, class and style on the widget as
 * dynamic properties. These properties are the link back to the template: ControlId, ControlStyle
 * and FindControl read them, so widgets made elsewhere are not found.
 */
#include "platform/win/ui/CDialogControls.h"

#include "platform/win/WinMessages.h"
#include "platform/win/ui/CRadioButtonAccessible.h"
#include "platform/win/ui/DialogConstants.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QSlider>
#include <QTabBar>
#include <QTextEdit>
#include <QTreeWidget>

namespace {

constexpr const char* kIdProperty = "kxControlId";
constexpr const char* kClassProperty = "kxControlClass";
constexpr const char* kStyleProperty = "kxControlStyle";

// A check box or radio button of a template takes a click anywhere in its rectangle, as the
// dialogs' own do, not only on its box and caption: the rectangle is often wider than the text.
template <typename Button> class CWholeAreaButton : public Button
{
public:
    using Button::Button;

protected:
    bool hitButton(const QPoint& pos) const override { return this->rect().contains(pos); }
};

// Check boxes and radio buttons without "auto" keep their state until the dialog sets it.
template <typename Button> class CManualButton : public CWholeAreaButton<Button>
{
public:
    using CWholeAreaButton<Button>::CWholeAreaButton;

protected:
    // The click itself still emits clicked, so the dialog gets BN_CLICKED and decides on the new
    // state.
    void nextCheckState() override {}
};

Qt::Alignment textAlignment(DWORD style)
{
    // The low two bits hold the alignment; values other than center and right, such as SS_SIMPLE
    // (0x0B & 3 = 3), fall back to left.
    if ((style & 0x3) == SS_CENTER)
        return Qt::AlignHCenter | Qt::AlignTop;
    if ((style & 0x3) == SS_RIGHT)
        return Qt::AlignRight | Qt::AlignTop;
    return Qt::AlignLeft | Qt::AlignTop;
}

QWidget* createButton(DWORD style, const QString& text, QWidget* parent,
                      const CDialogControls::Notify& notify, WORD id)
{
    const QString& shown = text;
    QAbstractButton* button = nullptr;
    switch (style & BS_TYPEMASK) {
    case BS_CHECKBOX:
    case BS_3STATE:
    case BS_AUTOCHECKBOX:
    case BS_AUTO3STATE: {
        const DWORD kind = style & BS_TYPEMASK;
        QCheckBox* box = (kind == BS_CHECKBOX || kind == BS_3STATE)
                             ? new CManualButton<QCheckBox>(shown, parent)
                             : new CWholeAreaButton<QCheckBox>(shown, parent);
        box->setTristate(kind == BS_3STATE || kind == BS_AUTO3STATE);
        button = box;
        break;
    }
    case BS_RADIOBUTTON:
        button = new CManualButton<QRadioButton>(shown, parent);
        // Radio buttons are auto-exclusive in Qt by default; left on, checking one would uncheck
        // its siblings across the whole dialog.
        button->setAutoExclusive(false);
        break;
    case BS_AUTORADIOBUTTON:
        // Grouped by the dialog along WS_GROUP, not by Qt's parent-wide exclusivity.
        button = new CWholeAreaButton<QRadioButton>(shown, parent);
        button->setAutoExclusive(false);
        break;
    case BS_GROUPBOX: {
        // A group box only frames the controls after it. It lies above them in the stacking
        // order (the first item is on top), so it lets the mouse through to them.
        auto* group = new QGroupBox(shown, parent);
        group->setAttribute(Qt::WA_TransparentForMouseEvents);
        return group;
    }
    default: {
        auto* push = new QPushButton(shown, parent);
        // Without auto default, a button that merely gets the focus does not become the default
        // one; the style alone decides.
        push->setAutoDefault(false);
        push->setDefault((style & BS_TYPEMASK) == BS_DEFPUSHBUTTON);
        button = push;
        break;
    }
    }
    // clicked comes from the user or from click(), not from setChecked, so a dialog that fills its
    // buttons gets no commands back. BN_CLICKED is 0, so for id 5 wParam is simply 5.
    if (notify)
        QObject::connect(button, &QAbstractButton::clicked, button,
                         [notify, id] { notify(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); });
    return button;
}

// A multi-line edit of a dialog lets Tab move the focus on, as a dialog's other controls do;
// Ctrl+Tab types the tab character instead.
class CtrlTabTypesTab : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Tab || key->modifiers() != Qt::ControlModifier)
            return false;
        if (auto* plain = qobject_cast<QPlainTextEdit*>(watched); plain && !plain->isReadOnly())
            plain->insertPlainText(QStringLiteral("\t"));
        else if (auto* rich = qobject_cast<QTextEdit*>(watched); rich && !rich->isReadOnly())
            rich->insertPlainText(QStringLiteral("\t"));
        else
            return false;
        return true;
    }
};

// The text is set before the signal is connected, so the template's own text sends no EN_CHANGE;
// later changes do, whether typed or made by SetText.
QWidget* createEdit(DWORD style, const QString& text, QWidget* parent,
                    const CDialogControls::Notify& notify, WORD id, bool rich)
{
    const auto changed = [notify, id] {
        if (notify)
            notify(WM_COMMAND, MAKEWPARAM(id, EN_CHANGE), 0);
    };
    if (rich || (style & ES_MULTILINE)) {
        if (rich) {
            auto* edit = new QTextEdit(parent);
            edit->setPlainText(text);
            edit->setReadOnly(style & ES_READONLY);
            edit->setTabChangesFocus(true);
            edit->installEventFilter(new CtrlTabTypesTab(edit));
            QObject::connect(edit, &QTextEdit::textChanged, edit, changed);
            return edit;
        }
        auto* edit = new QPlainTextEdit(text, parent);
        edit->setReadOnly(style & ES_READONLY);
        edit->setTabChangesFocus(true);
        edit->installEventFilter(new CtrlTabTypesTab(edit));
        QObject::connect(edit, &QPlainTextEdit::textChanged, edit, changed);
        return edit;
    }
    auto* edit = new QLineEdit(text, parent);
    edit->setReadOnly(style & ES_READONLY);
    if (style & ES_PASSWORD)
        edit->setEchoMode(QLineEdit::Password);
    // The pattern also accepts an empty field. It limits typing and pasting only: setText is not
    // validated, so the dialog can still put in other text.
    if (style & ES_NUMBER)
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edit));
    if ((style & 0x3) == ES_CENTER)
        edit->setAlignment(Qt::AlignHCenter);
    else if ((style & 0x3) == ES_RIGHT)
        edit->setAlignment(Qt::AlignRight);
    edit->setFrame(style & WS_BORDER);
    QObject::connect(edit, &QLineEdit::textChanged, edit, changed);
    return edit;
}

QWidget* createStatic(DWORD style, const QString& text, QWidget* parent)
{
    const DWORD kind = style & SS_TYPEMASK;
    // SS_BLACKRECT to SS_WHITEFRAME are the values 4 to 9: 4 to 6 are filled rectangles, 7 to 9
    // outlines. So 5 gets its background filled, while 8 gets a sunken box, as SS_ETCHEDFRAME
    // does.
    if ((kind >= SS_BLACKRECT && kind <= SS_WHITEFRAME) || kind == SS_ETCHEDHORZ ||
        kind == SS_ETCHEDVERT || kind == SS_ETCHEDFRAME) {
        // Drawn only: the mouse reaches the controls it frames.
        auto* frame = new QFrame(parent);
        frame->setAttribute(Qt::WA_TransparentForMouseEvents);
        if (kind == SS_ETCHEDHORZ)
            frame->setFrameStyle(QFrame::HLine | QFrame::Sunken);
        else if (kind == SS_ETCHEDVERT)
            frame->setFrameStyle(QFrame::VLine | QFrame::Sunken);
        else if (kind >= SS_BLACKRECT && kind <= 0x6) // filled rectangles
            frame->setAutoFillBackground(true);
        else
            frame->setFrameStyle(QFrame::Box | QFrame::Sunken);
        return frame;
    }
    auto* label = new QLabel(parent);
    // Icon and bitmap labels stay empty here, so the text of their template item is not shown as a
    // caption.
    if (kind != SS_ICON && kind != SS_BITMAP) {
        // "&" marks a mnemonic once the dialog gives the label its buddy; GetText answers the
        // template's text either way.
        label->setText(text);
        // Plain text keeps Qt from reading markup in a caption, so angle brackets are shown as
        // they stand.
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(textAlignment(style));
        // Kinds 0 to 2 (left, center, right) wrap; SS_LEFTNOWORDWRAP and SS_SIMPLE lie above them
        // and do not.
        label->setWordWrap(kind <= SS_RIGHT);
    }
    return label;
}

// Class names are compared without regard to case. An unknown class gives null, which Create hands
// back to its caller.
QWidget* createCommonControl(const QString& className, DWORD style, QWidget* parent,
                             const CDialogControls::Notify& notify, WORD id)
{
    // Builds the slot for one orientation. The position goes into the high word, so 30 gives
    // wParam 30 * 65536 + 4 = 1966084; only 16 bits fit, and -1 arrives as 65535. lParam carries
    // the control id, not a window handle.
    const auto scrolled = [notify, id](bool vertical) {
        return [notify, id, vertical](int position) {
            if (notify)
                notify(vertical ? WM_VSCROLL : WM_HSCROLL,
                       MAKEWPARAM(4 /* SB_THUMBPOSITION */, static_cast<WORD>(position)), id);
        };
    };
    if (className.compare("msctls_trackbar32", Qt::CaseInsensitive) == 0) {
        const bool vertical = style & TBS_VERT;
        auto* slider = new QSlider(vertical ? Qt::Vertical : Qt::Horizontal, parent);
        QObject::connect(slider, &QSlider::valueChanged, slider, scrolled(vertical));
        return slider;
    }
    if (className.compare("SysTreeView32", Qt::CaseInsensitive) == 0) {
        auto* tree = new QTreeWidget(parent);
        tree->setHeaderHidden(true);
        return tree;
    }
    if (className.compare("SysListView32", Qt::CaseInsensitive) == 0) {
        // A report has columns, which QListWidget lacks, so it becomes a tree; without root
        // decoration its rows look like a flat list.
        if ((style & LVS_TYPEMASK) == LVS_REPORT) {
            auto* report = new QTreeWidget(parent);
            report->setRootIsDecorated(false);
            return report;
        }
        auto* list = new QListWidget(parent);
        list->setViewMode((style & LVS_TYPEMASK) == 0 ? QListView::IconMode : QListView::ListMode);
        return list;
    }
    if (className.compare("SysTabControl32", Qt::CaseInsensitive) == 0)
        return new QTabBar(parent);
    if (className.compare("msctls_progress32", Qt::CaseInsensitive) == 0) {
        auto* progress = new QProgressBar(parent);
        progress->setOrientation((style & PBS_VERTICAL) ? Qt::Vertical : Qt::Horizontal);
        progress->setTextVisible(false);
        return progress;
    }
    if (className.compare("msctls_updown32", Qt::CaseInsensitive) == 0) {
        // The arrows of a scroll bar: up raises the value, as an up-down control does.
        const bool horizontal = style & UDS_HORZ;
        auto* arrows = new QScrollBar(horizontal ? Qt::Horizontal : Qt::Vertical, parent);
        arrows->setInvertedControls(!horizontal);
        arrows->setInvertedAppearance(!horizontal);
        QObject::connect(arrows, &QScrollBar::valueChanged, arrows, scrolled(!horizontal));
        return arrows;
    }
    return nullptr;
}

bool isRichEdit(const QString& className)
{
    // The prefix test takes in the suffixed class names, such as RichEdit20W, in upper or lower
    // case.
    return className.startsWith("RichEdit", Qt::CaseInsensitive) ||
           className.compare("RICHEDIT50W", Qt::CaseInsensitive) == 0;
}

} // namespace

// Returns null for a class it does not know. A parent given here owns the widget; an empty notify
// gives a control that works but reports nothing.
QWidget* CDialogControls::Create(const QString& className, DWORD style, const QString& text,
                                 WORD id, QWidget* parent, const Notify& notify)
{
    // A static initializer runs once, at the first control made, so the accessibility factory is
    // installed a single time and before the first radio button is created here.
    static const bool bRadioRole = [] {
        QAccessible::installFactory(CRadioButtonAccessible::Factory);
        return true;
    }();
    (void)bRadioRole;
    QWidget* control = nullptr;
    const QString upper = className.toUpper();
    if (upper == "BUTTON") {
        control = createButton(style, text, parent, notify, id);
    } else if (upper == "EDIT" || isRichEdit(className)) {
        control = createEdit(style, text, parent, notify, id, isRichEdit(className));
    } else if (upper == "STATIC") {
        control = createStatic(style, text, parent);
    } else if (upper == "LISTBOX") {
        auto* list = new QListWidget(parent);
        list->setSortingEnabled(style & LBS_SORT);
        // Extended selection is tested first and wins when both bits are set; with neither, Qt's
        // single selection stays.
        if (style & LBS_EXTENDEDSEL)
            list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        else if (style & LBS_MULTIPLESEL)
            list->setSelectionMode(QAbstractItemView::MultiSelection);
        if (notify)
            QObject::connect(list, &QListWidget::currentRowChanged, list, [notify, id] {
                notify(WM_COMMAND, MAKEWPARAM(id, LBN_SELCHANGE), 0);
            });
        control = list;
    } else if (upper == "COMBOBOX") {
        auto* combo = new QComboBox(parent);
        // The low two bits are 1 for simple, 2 for drop-down and 3 for drop-down list; only the
        // last has no edit field.
        combo->setEditable((style & 0x3) != CBS_DROPDOWNLIST);
        if (style & CBS_SORT)
            combo->setInsertPolicy(QComboBox::InsertAlphabetically);
        if (notify) {
            QObject::connect(combo, &QComboBox::currentIndexChanged, combo, [notify, id] {
                notify(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), 0);
            });
            // In an editable box a new choice also changes the text, so one selection can send
            // both CBN_SELCHANGE and CBN_EDITCHANGE.
            QObject::connect(combo, &QComboBox::editTextChanged, combo, [notify, id] {
                notify(WM_COMMAND, MAKEWPARAM(id, CBN_EDITCHANGE), 0);
            });
        }
        control = combo;
    } else if (upper == "SCROLLBAR") {
        const bool vertical = style & SBS_VERT;
        auto* bar = new QScrollBar(vertical ? Qt::Vertical : Qt::Horizontal, parent);
        if (notify) {
            QObject::connect(bar, &QScrollBar::valueChanged, bar, [notify, id, vertical](int v) {
                notify(vertical ? WM_VSCROLL : WM_HSCROLL,
                       MAKEWPARAM(SB_THUMBPOSITION, static_cast<WORD>(v)), id);
            });
            // A click on an arrow is a line step, whether or not the position moves.
            QObject::connect(bar, &QScrollBar::actionTriggered, bar,
                             [notify, id, vertical, bar](int action) {
                                 // At this signal sliderPosition has already moved but value has
                                 // not. A step from 10 to 11 sends SB_LINEDOWN with 11 and then
                                 // SB_THUMBPOSITION with 11; at the maximum, say 100, only
                                 // SB_LINEDOWN with 100 is sent.
                                 const int pos = bar->sliderPosition();
                                 if (action == QAbstractSlider::SliderSingleStepSub)
                                     notify(vertical ? WM_VSCROLL : WM_HSCROLL,
                                            MAKEWPARAM(SB_LINEUP, static_cast<WORD>(pos)), id);
                                 else if (action == QAbstractSlider::SliderSingleStepAdd)
                                     notify(vertical ? WM_VSCROLL : WM_HSCROLL,
                                            MAKEWPARAM(SB_LINEDOWN, static_cast<WORD>(pos)), id);
                             });
        }
        control = bar;
    } else {
        control = createCommonControl(className, style, parent, notify, id);
    }
    if (!control)
        return nullptr;

    control->setProperty(kIdProperty, static_cast<int>(id));
    control->setProperty(kClassProperty, className);
    control->setProperty(kStyleProperty, static_cast<qulonglong>(style));
    control->setEnabled(!(style & WS_DISABLED));
    const bool focusable = control->focusPolicy() != Qt::NoFocus;
    // ClickFocus takes a control without WS_TABSTOP out of the Tab chain but leaves it reachable
    // by mouse and by setFocus, which the arrow keys of a radio group use. Widgets that take no
    // focus stay that way.
    if (focusable)
        control->setFocusPolicy((style & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
    // Under a parent not yet shown this only records the wish: isHidden answers for it, while
    // isVisible stays false until the parent appears.
    control->setVisible(style & WS_VISIBLE);
    return control;
}

WORD CDialogControls::ControlId(const QWidget* control)
{
    return control ? static_cast<WORD>(control->property(kIdProperty).toInt()) : 0;
}

QString CDialogControls::ControlClass(const QWidget* control)
{
    return control ? control->property(kClassProperty).toString() : QString();
}

DWORD CDialogControls::ControlStyle(const QWidget* control)
{
    return control ? static_cast<DWORD>(control->property(kStyleProperty).toULongLong()) : 0;
}

QWidget* CDialogControls::FindControl(const QWidget* parent, WORD id)
{
    if (!parent)
        return nullptr;
    for (QObject* child : parent->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        // isValid keeps out widgets without an id property, which would otherwise match id 0. Only
        // direct children are searched, and of several with the same id the first in children()
        // order is returned.
        if (widget && widget->property(kIdProperty).isValid() && ControlId(widget) == id)
            return widget;
    }
    return nullptr;
}

// qobject_cast gives null for null, so a null control falls through to the empty string. Lists,
// sliders and other controls without a text of their own answer their window title, which is where
// SetText puts it.
QString CDialogControls::GetText(const QWidget* control)
{
    if (const auto* edit = qobject_cast<const QLineEdit*>(control))
        return edit->text();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(control))
        return plain->toPlainText();
    if (const auto* rich = qobject_cast<const QTextEdit*>(control))
        return rich->toPlainText();
    if (const auto* combo = qobject_cast<const QComboBox*>(control))
        return combo->currentText();
    if (const auto* label = qobject_cast<const QLabel*>(control))
        return label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(control))
        return button->text();
    if (const auto* group = qobject_cast<const QGroupBox*>(control))
        return group->title();
    return control ? control->windowTitle() : QString();
}

// Tries the same types in the same order as GetText; null does nothing. On an edit, text that
// differs triggers textChanged and with it EN_CHANGE to the dialog.
void CDialogControls::SetText(QWidget* control, const QString& text)
{
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        edit->setText(text);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(control))
        plain->setPlainText(text);
    else if (auto* rich = qobject_cast<QTextEdit*>(control))
        rich->setPlainText(text);
    else if (auto* combo = qobject_cast<QComboBox*>(control))
        combo->setEditText(text);
    else if (auto* label = qobject_cast<QLabel*>(control))
        label->setText(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(control))
        button->setText(text);
    else if (auto* group = qobject_cast<QGroupBox*>(control))
        group->setTitle(text);
    else if (control)
        control->setWindowTitle(text);
}
