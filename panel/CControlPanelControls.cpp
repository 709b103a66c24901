// The panel's controls: made from the items of the skin's templates, set up, given tooltips, and
// destroyed with their layouts or at a skin change.
#include "app/CAppLine.h"
#include "app/CAppShell.h"
#include "panel/CControlAnimation.h"
#include "panel/CControlLED.h"
#include "panel/CControlLEDBar.h"
#include "panel/CControlPanel.h"
#include "panel/CControlPushButton.h"
#include "panel/CControlRockerSwitch.h"
#include "panel/CControlSevenSegment.h"
#include "panel/CControlSlider.h"
#include "panel/CControlTable.h"
#include "panel/CControlText.h"
#include "panel/CControlToggleButton.h"
#include "panel/CControlVUMeter.h"
#include "panel/CControlWindowArea.h"
#include "panel/CPanelAddressList.h"
#include "panel/CPanelControlAccessible.h"
#include "panel/CSkinBracket.h"
#include "platform/kxhelp/CSettings.h"
#include "platform/kxhelp/kxhelp.h"
#include "platform/kxhelp/kxhelpCpiFonts.h"
#include "platform/resources/CResourceModuleStack.h"
#include "platform/win/WinApi.h"
#include "platform/win/ui/CDialogTemplateReader.h"
#include "platform/win/ui/CMessageWidget.h"
#include "resources/module/ResourceIds.h"
#include "store/CMsgAddress.h"
#include "uisupport/MessageBox.h"
#include "windows/CAddressTreeWnd.h"

#include <QAccessible>
#include <algorithm>
#include <set>

namespace {

// The layouts whose controls the panel makes, in the order that decides a control's kind.
constexpr UINT kLayouts[] = {6000, 6001, 6100, 6101, 6200, 6201, 6300, 6301, 6401};
// At a skin change, the templates whose items stay.
constexpr UINT kKeptLayouts[] = {6000, 6001, 6100, 6200, 6300, 6401, 6101, 6201, 6301};

constexpr UINT kRedialKey = 5019;
constexpr UINT kTerminalKey = 5057;
constexpr UINT kHelpKey = 57666;
// This control is made like the others, but InitializeCpiControls destroys its window again, so
// GetControl does not find it afterwards.
constexpr UINT kDiscardedControl = 5062;
constexpr UINT kVoiceMailOnlyKey = 5080;
// The tabs are the ids 5096 to 5122, both ends included, and a tab's index is its id less 5096:
// 5096 is tab 0 and 5122 is tab 26.
constexpr UINT kFirstAlphabetTab = 5096;
constexpr UINT kLastAlphabetTab = 5122;
constexpr UINT kMessageList = 5046;
constexpr UINT kDialEntryKey = 5125;
// The message list shows messages flat, without their parts' children, in the third style.
const TREE_VIEW_OPTIONS kMessageListOptions{TRUE, TRUE, TRUE};

// The factory lives in a function-local static, so it exists from the first call on, whatever the
// order of static initialisation. It is empty until SetListWindowFactory has been called.
CControlPanel::ListWindowFactory& listWindowFactory()
{
    static CControlPanel::ListWindowFactory factory;
    return factory;
}

// The kinds whose construction needs the control table's row of the id.
bool NeedsRow(const QString& strClass)
{
    // CreateCpiControl reads the row for the alias and the push button without testing it again. A
    // new kind that reads its row there has to be listed here too.
    static const QStringList kinds = {
        QStringLiteral("HaldenAlias"),        QStringLiteral("HaldenPushButton"),
        QStringLiteral("HaldenRockerSwitch"), QStringLiteral("HaldenSevenSegment"),
        QStringLiteral("HaldenSlider"),       QStringLiteral("HaldenToggleButton"),
        QStringLiteral("HaldenVUMeter")};
    return kinds.contains(strClass);
}

// The last part of a path with either separator.
std::string FileTitle(const std::string& path)
{
    // Both "/usr/bin/xterm" and "C:\bin\xterm" give "xterm". A path that ends in a separator gives
    // an empty title, which InitializeToolTips takes as no name.
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

// The factory is shared by the whole process and has to be set before CreateCpiControls runs:
// without it the two list window kinds yield no control.
void CControlPanel::SetListWindowFactory(ListWindowFactory factory)
{
    listWindowFactory() = std::move(factory);
}

// Entries whose window has been destroyed are skipped, so an id can be made anew while its dead
// entry still waits for PurgeControls. The pointer returned belongs to m_controls and must not be
// kept across a purge.
CChildWnd* CControlPanel::GetControl(UINT nID) const
{
    for (const auto& control : m_controls) {
        if (control->IsWindow() && control->GetDlgCtrlID() == nID)
            return control.get();
    }
    return nullptr;
}

// Tests the skin first and returns FALSE before any control exists if it cannot be opened or lacks
// the phone layout. After that, single items that fail are left out and the result is still TRUE.
BOOL CControlPanel::CreateCpiControls()
{
    // The static's initialiser runs once per process, so making the controls again does not
    // install the accessibility factory a second time.
    static const bool bAccessible = [] {
        QAccessible::installFactory(CPanelControlAccessible::Factory);
        return true;
    }();
    (void)bAccessible;
    {
        CSkinBracket bracket(m_app.resources, m_app.settings);
        if (!bracket.IsOpen() ||
            !CDialogTemplateReader(static_cast<WORD>(kPhoneLayout)).IsLoaded()) {
            MessageBoxId(nullptr, IDS_SKINS_NOT_LOADED, IDS_APP_TITLE, MB_OK | MB_ICONEXCLAMATION);
            return FALSE;
        }
    }
    // One bracket around the whole creation: each step's own finds the skin open.
    CSkinBracket bracket(m_app.resources, m_app.settings);
    // The order matters twice: an id found in several templates gets the class and place of the
    // first that makes it, and an alias is only made if its target already exists.
    for (UINT nLayout : kLayouts)
        CreateTemplateControls(nLayout);
    InitializeCpiControls();
    // The controls have just been made hidden, so the layout shown before must be switched to
    // afresh. Resetting the field first makes SwitchLayout start from no layout instead of finding
    // the wanted one already current. With kNoLayout remembered, nothing is switched.
    const UINT nRemembered = m_nCurrentLayout;
    m_nCurrentLayout = kNoLayout;
    if (nRemembered != kNoLayout)
        SwitchLayout(nRemembered, 0);
    return TRUE;
}

// An item that fails is passed over without a report. As its id then still has no control, a later
// template with the same id gets another try.
BOOL CControlPanel::CreateTemplateControls(UINT nLayout)
{
    CSkinBracket bracket(m_app.resources, m_app.settings);
    CDialogTemplateReader layout(static_cast<WORD>(nLayout));
    for (int i = 0; i < layout.GetItemCount(); ++i) {
        const UINT nID = layout.GetItemId(i);
        if (!GetControl(nID))
            CreateCpiControl(layout.GetItemClass(i),
                             QRect(layout.GetItemPos(i), layout.GetItemSize(i)), nID);
    }
    return TRUE;
}

// Builds one control by its template class name and adds it to m_controls only if its window
// exists. An unknown class, a bad row or a failed Create all end in FALSE with nothing added.
BOOL CControlPanel::CreateCpiControl(const QString& strClass, const QRect& rect, UINT nID)
{
    const CONTROL_ROW* row = CControlTable::Find(static_cast<int>(nID));
    // Bad skin items give no control: a kind that needs a row without one, a key without a
    // cell grid, an alias without the control it stands for.
    if (NeedsRow(strClass) && !row)
        return FALSE;
    std::unique_ptr<CChildWnd> control;
    const HWND hWnd = GetSafeHwnd();
    // Takes over any kind of control and hands it to the outer pointer only after Create has
    // succeeded. A failed one is freed on return, and the empty pointer is caught by the test
    // after the chain.
    const auto make = [&](auto owned) {
        const BOOL bCreated = owned->Create(rect, hWnd, nID);
        if (!bCreated)
            return;
        // The panel paints its skinned controls itself (OnPaint).
        if (auto* widget = dynamic_cast<CMessageWidget*>(owned->GetWidget()))
            widget->SetPaintedByParent(true);
        control = std::move(owned);
    };
    if (strClass == QLatin1String("HaldenAlias")) {
        // A linkedId of 0 means no target. Otherwise the target must already be in m_controls,
        // from an earlier template or earlier in this one.
        CChildWnd* target = row->linkedId ? GetControl(static_cast<UINT>(row->linkedId)) : nullptr;
        if (!target)
            return FALSE;
        make(std::make_unique<CControlWindowArea>(target));
    } else if (strClass == QLatin1String("HaldenAnimation")) {
        make(std::make_unique<CControlAnimation>());
    } else if (strClass == QLatin1String("HaldenLED")) {
        make(std::make_unique<CControlLED>(100, 101, 0));
    } else if (strClass == QLatin1String("HaldenLEDBar")) {
        make(std::make_unique<CControlLEDBar>());
    } else if (strClass == QLatin1String("HaldenPushButton")) {
        // The counts are signed in the row and cast to unsigned below, where -1 would become
        // 4294967295 columns.
        if (row->columns <= 0 || row->rows <= 0)
            return FALSE;
        make(std::make_unique<CControlPushButton>(nID, static_cast<UINT>(row->columns),
                                                  static_cast<UINT>(row->rows)));
    } else if (strClass == QLatin1String("HaldenRockerSwitch")) {
        make(std::make_unique<CControlRockerSwitch>(nID, TRUE));
    } else if (strClass == QLatin1String("HaldenSevenSegment")) {
        make(std::make_unique<CControlSevenSegment>(nID, 0));
    } else if (strClass == QLatin1String("HaldenSlider")) {
        // The slider's flag comes from its shape: an item 20 wide and 100 high passes TRUE, a wide
        // or square one FALSE.
        make(std::make_unique<CControlSlider>(nID, rect.height() > rect.width() ? TRUE : FALSE));
    } else if (strClass == QLatin1String("HaldenText")) {
        make(std::make_unique<CControlText>());
    } else if (strClass == QLatin1String("HaldenToggleButton")) {
        make(std::make_unique<CControlToggleButton>(nID));
    } else if (strClass == QLatin1String("HaldenVUMeter")) {
        make(std::make_unique<CControlVUMeter>(nID, FALSE));
    } else if ((strClass == QLatin1String("KexoraMessageWindow") ||
                strClass == QLatin1String("KexoraAddressWindow")) &&
               listWindowFactory()) {
        // List windows do not pass through the helper above, so they are not marked here as
        // painted by the panel. The factory may return nothing; the next test covers that.
        control = listWindowFactory()(strClass, rect, hWnd, nID);
    }
    if (!control || !control->IsWindow())
        return FALSE;
    // The controls of all nine layouts exist side by side, so each starts hidden until its layout
    // is shown.
    control->ShowWindow(SW_HIDE);
    m_controls.push_back(std::move(control));
    // A control's font number is its id less 1000, so 5001 has font 4001. The destroying methods
    // use the same rule, so both sides must change together.
    kxhelpCreateCpiFont(static_cast<int>(nID) - 1000);
    return TRUE;
}

// Does nothing if the skin has no such control. The font handle is held in m_fonts until
// PurgeControls empties it.
void CControlPanel::SetControlFont(UINT nID, int nFont)
{
    CChildWnd* control = GetControl(nID);
    if (!control)
        return;
    const HFONT hFont = kxhelpCreateCpiFont(nFont);
    m_fonts.push_back(hFont);
    control->SetFont(hFont, FALSE);
}

// Runs on new controls and on those kept from an earlier skin. A skin may lack any of the ids, so
// each step looks its control up and passes over one that is missing or of another kind.
BOOL CControlPanel::InitializeCpiControls()
{
    {
        CSkinBracket bracket(m_app.resources, m_app.settings);
        for (CONTROL_ROW& row : CControlTable::Rows()) {
            if (!GetControl(static_cast<UINT>(row.id)))
                continue;
            // A string the skin does not have leaves the row's earlier text in place. These texts
            // become the tooltips, so they are loaded before EnableToolTips.
            if (const auto text = bracket.Module().LoadString(static_cast<UINT>(row.id)))
                CControlTable::SetText(row, *text);
        }
        // Controls kept from an earlier skin take their pictures from this one.
        const auto module = bracket.ModuleShared();
        for (const auto& control : m_controls) {
            if (auto* table = dynamic_cast<CControlBitmapTable*>(control.get()))
                table->ReloadFrom(module);
        }
    }
    // This call comes first because it sets m_bToolTipsOn, which UpdateRedialToolTip reads during
    // the next one.
    EnableToolTips();
    InitializeToolTips();

    CSkinBracket bracket(m_app.resources, m_app.settings);
    // Returns null if the id is no animation, hence the test around the ring's period. An
    // animation that already has frames is returned unchanged.
    const auto animation = [&](UINT nID, std::initializer_list<UINT> frames) {
        auto* control = dynamic_cast<CControlAnimation*>(GetControl(nID));
        if (!control || control->GetFrameCount() != 0)
            return control;
        control->RemoveAllFrames();
        control->SetResourceHandle(bracket.ModuleShared());
        for (UINT frame : frames)
            control->AddFrame(frame);
        return control;
    };
    animation(5000, {100, 101});
    if (CControlAnimation* ring = animation(5079, {108, 107}))
        ring->SetPeriod(75);
    animation(5044, {100, 101});
    animation(5045, {103, 104, 105, 106});

    // An empty optional leaves the control's format or background as it is, which no plain value
    // could express, since 0 is also the colour black.
    const auto text = [&](UINT nID, int nFont, std::optional<UINT> format,
                          std::optional<COLORREF> back) {
        auto* control = dynamic_cast<CControlText*>(GetControl(nID));
        if (!control)
            return;
        SetControlFont(nID, nFont);
        if (format)
            control->SetFormat(*format);
        if (back)
            control->SetBkColor(*back);
    };
    text(5001, 4001, std::nullopt, RGB(192, 192, 192));
    text(5002, 4002, 0x37, std::nullopt);
    text(5003, 4003, std::nullopt, RGB(255, 255, 255));
    text(5036, 4036, 0x24, std::nullopt);
    text(5050, 4050, std::nullopt, std::nullopt);
    text(5092, 4092, 0x25, std::nullopt);
    text(5093, 4093, 0x24, std::nullopt);
    // This control shares font 4093 with 5093 instead of using 4126, the number its own id would
    // give.
    text(5126, 4093, 0x24, std::nullopt);

    for (UINT nID : {5004u, 5006u, 5007u, 5009u, 5048u, 6417u, 6418u, 5049u, 6425u, 6426u, 5123u,
                     5124u, 6409u, 6410u}) {
        if (auto* button = dynamic_cast<CControlPushButton*>(GetControl(nID)))
            button->SetAutoRepeat(200, 100);
    }
    if (auto* rocker = dynamic_cast<CControlRockerSwitch*>(GetControl(5047)))
        rocker->SetAutoRepeat(200, 100);
    for (UINT nID : {5005u, 5008u}) {
        if (auto* bar = dynamic_cast<CControlLEDBar*>(GetControl(nID)))
            bar->SetRange(0, 100);
    }
    // A negative level sets only the range and leaves the slider's value alone.
    const auto slider = [&](UINT nID, int nLevel) {
        if (auto* control = dynamic_cast<CControlSlider*>(GetControl(nID))) {
            control->SetRange(0, 100);
            if (nLevel >= 0)
                control->SetValue(nLevel);
        }
    };
    slider(5074, m_iSpkrVolume);
    slider(5075, m_iMicVolume);
    if (CChildWnd* discarded = GetControl(kDiscardedControl))
        discarded->DestroyWindow();
    // Exactly the tab matching m_nAlphabetTab is checked: index 3 checks 5099 and unchecks the
    // other 26. An index outside 0 to 26 leaves no tab checked.
    for (UINT nID = kFirstAlphabetTab; nID <= kLastAlphabetTab; ++nID) {
        if (auto* tab = dynamic_cast<CControlToggleButton*>(GetControl(nID))) {
            if (static_cast<int>(nID - kFirstAlphabetTab) == m_nAlphabetTab)
                tab->Check();
            else
                tab->Uncheck();
        }
    }
    if (auto* help = dynamic_cast<CControlBitmapTable*>(GetControl(kHelpKey)))
        help->SetBitmapTable(5059, 2, 1, FALSE);
    InitializeListWindows();
    return TRUE;
}

// Either list may be absent, but m_pAddressList itself must be set before this runs. The address
// list is shown last, once its colours, order, owner and font are in place.
void CControlPanel::InitializeListWindows()
{
    const auto colours = [](CTreeWnd& list) {
        list.SetBackColor(RGB(255, 255, 255));
        list.SetTextColor(RGB(0, 0, 0));
        list.SetHighlightColor(RGB(0, 0, 0));
        list.SetHighlightTextColor(RGB(156, 156, 132));
        list.SetShowScrollBar(FALSE);
    };
    if (auto* messages = dynamic_cast<CTreeWnd*>(GetControl(kMessageList))) {
        colours(*messages);
        SetControlFont(kMessageList, 4046);
        messages->SetDisplayOptions(&kMessageListOptions);
        // Its selection changes reach the panel's commands (the phone proxy hears of them).
        messages->SetOwner(this);
    }
    if (auto* addresses = m_pAddressList->Window()) {
        colours(*addresses);
        addresses->SetSorted(TRUE);
        addresses->SetOwner(this);
        SetControlFont(CPanelAddressList::kAddressList, 4095);
        // A double click dials the entry, as the dial key 5125 does.
        const HWND hPanel = GetSafeHwnd();
        // The handler holds the window handle, not the panel object, and posts the command, so
        // dialling starts only after the list has finished with the click.
        addresses->SetDialHandler(
            [hPanel] { ::PostMessage(hPanel, WM_COMMAND, kDialEntryKey, 0); });
        m_pAddressList->ShowInWindow();
    }
}

// Reads the setting anew and passes each row's text to its control, or an empty string when
// tooltips are off. A changed row text shows only after this has run again or the control is set
// directly.
void CControlPanel::EnableToolTips()
{
    m_bToolTipsOn = m_app.settings.AreToolTipsEnabled() != FALSE;
    for (const CONTROL_ROW& row : CControlTable::Rows()) {
        if (CChildWnd* control = GetControl(static_cast<UINT>(row.id)))
            control->SetToolTip(m_bToolTipsOn ? QString::fromLocal8Bit(row.text) : QString());
    }
}

void CControlPanel::InitializeToolTips()
{
    // A terminal program the user chose is named by its file title. The desktop's default one
    // goes by an alias ("x-terminal-emulator") that names no program; the skin's text stands.
    const std::string strTerminal = m_app.settings.GetConfigString("TerminalFilename", "");
    // The path is cut to 260 characters before the title is taken, and the title to 256. With no
    // program chosen the title is empty and the row keeps the skin's text.
    if (const std::string strTitle = FileTitle(strTerminal.substr(0, 260)); !strTitle.empty()) {
        if (CONTROL_ROW* row = CControlTable::Find(static_cast<int>(kTerminalKey)))
            CControlTable::SetText(*row, strTitle.substr(0, 256));
    }
    UpdateRedialToolTip();
    EnableToolTips();
}

// Without a redial address the key shows the skin's text. With one it shows name and number, or
// whichever of the two exists, and nothing if both are empty.
void CControlPanel::UpdateRedialToolTip()
{
    std::string strText;
    {
        CSkinBracket bracket(m_app.resources, m_app.settings);
        strText = bracket.Module().LoadString(kRedialKey).value_or(std::string());
    }
    if (m_pRedialAddress) {
        const std::string& strName = m_pRedialAddress->m_strName;
        std::string strNumber = m_pRedialAddress->m_strAddress;
        // E-mail addresses are shown as stored. Other addresses are put into displayable form, and
        // the stored one stays if that fails.
        if (m_pRedialAddress->m_dwType != CMsgAddress::kTypeEmailEntry) {
            std::string strDisplayable;
            if (m_app.line.TranslateDisplayableAddress(strNumber.c_str(), strDisplayable, FALSE,
                                                       nullptr))
                strNumber = strDisplayable;
        }
        if (!strName.empty() && !strNumber.empty()) {
            auto formatted = m_app.resources.Current().FormatString(
                IDS_REDIAL_TIP, {FormatArg(strName), FormatArg(strNumber)});
            // If the format string cannot be used, the two are joined with a space: "Ann" and "555
            // 0100" give "Ann 555 0100".
            strText = formatted ? formatted.value() : strName + " " + strNumber;
        } else {
            strText = strName.empty() ? strNumber : strName;
        }
    }
    // The control table must keep its row for 5019, as it is used here directly. The text is
    // stored even while tooltips are off, so that a later EnableToolTips finds it.
    CONTROL_ROW* row = CControlTable::Find(static_cast<int>(kRedialKey));
    CControlTable::SetText(*row, strText);
    if (CChildWnd* control = GetControl(kRedialKey); control && m_bToolTipsOn)
        control->SetToolTip(QString::fromLocal8Bit(row->text));
}

// Destroys the windows and fonts only; the objects stay in m_controls until PurgeControls. An id
// that appears in several templates is simply no longer found the second time.
BOOL CControlPanel::DestroyTemplateControls(UINT nLayout)
{
    CSkinBracket bracket(m_app.resources, m_app.settings);
    CDialogTemplateReader layout(static_cast<WORD>(nLayout));
    for (int i = 0; i < layout.GetItemCount(); ++i) {
        const UINT nID = layout.GetItemId(i);
        kxhelpDestroyCpiFont(static_cast<int>(nID) - 1000);
        if (CChildWnd* control = GetControl(nID))
            control->DestroyWindow();
    }
    return TRUE;
}

BOOL CControlPanel::DestroyCpiControls()
{
    for (UINT nLayout : kLayouts)
        DestroyTemplateControls(nLayout);
    PurgeControls();
    return TRUE;
}

// Destroys the controls whose ids are in none of the open skin's templates. The ids are gathered
// into a set first, so the order of kKeptLayouts has no effect.
BOOL CControlPanel::RemoveForeignControls()
{
    std::set<UINT> kept;
    {
        CSkinBracket bracket(m_app.resources, m_app.settings);
        for (UINT nLayout : kKeptLayouts) {
            CDialogTemplateReader layout(static_cast<WORD>(nLayout));
            for (int i = 0; i < layout.GetItemCount(); ++i)
                kept.insert(layout.GetItemId(i));
        }
    }
    for (const auto& control : m_controls) {
        if (!control->IsWindow())
            continue;
        const UINT nID = control->GetDlgCtrlID();
        if (kept.count(nID)) {
            // This key stays in the list but is hidden when the voice mail layout is current and
            // the panel is not an advanced one.
            if (nID == kVoiceMailOnlyKey && !IsAdvancedCpi() && IsVoiceMailLayout())
                control->ShowWindow(SW_HIDE);
            continue;
        }
        kxhelpDestroyCpiFont(static_cast<int>(nID) - 1000);
        // Destroying the window leaves the entry in m_controls, so the loop can go on; the entries
        // are removed together afterwards.
        control->DestroyWindow();
    }
    PurgeControls();
    return TRUE;
}

void CControlPanel::PurgeControls()
{
    // Once the panel's own window is gone, every control is freed, whatever the state of its own
    // window.
    const bool bAll = !IsWindow();
    std::erase_if(m_controls, [bAll](const std::unique_ptr<CChildWnd>& control) {
        return bAll || !control->IsWindow();
    });
    // The handles of controls that stay are dropped as well; SetControlFont stores new ones when
    // InitializeCpiControls runs again.
    m_fonts.clear();
}
