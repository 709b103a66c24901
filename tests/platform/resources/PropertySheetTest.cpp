/*
 * Drives property sheets and wizards through their real widgets and checks which page is active,
 * what the controls hold and what reaches the settings. Each settings page copies the stored
 * values into a working member, fills its controls from that copy and reads them back into it; the
 * stored values change only when SavePageData runs. The fixture owns the settings and both pages
 * and loads the pages before a test builds its sheet. Modal tests queue their clicks on a timer
 * first, because DoModal does not return until the sheet ends; the other tests create the sheet
 * modelessly and act on it directly.
 */
#include "DialogTestFixture.h"
#include "platform/win/WinMessages.h"
#include "platform/win/ui/CDialogControls.h"
#include "platform/win/ui/CTemplatePropertySheet.h"
#include "platform/win/ui/CValidatingPropertyPage.h"
#include "platform/win/ui/MessageBoxPresenter.h"
#include "tests/platform/resources/testdata/TestIds.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// The "configuration" of a test page.
struct Settings
{
    std::string name = "Alice";
    bool enabled = true;
    int number = 5;
};

// Name page: a name and a flag; the flag is disabled while the name is empty.
class CNamePage : public CValidatingPropertyPage
{
public:
    // The page keeps a reference to the settings, so they must outlive it.
    explicit CNamePage(Settings& stored) : CValidatingPropertyPage(IDD_PAGE_NAME), m_stored(stored)
    {
    }
    // Overwrites the working copy, so edits not yet saved are lost; Revert relies on this to get
    // back to the stored values.
    void LoadPageData() override { m_data = m_stored; }
    void SavePageData() override { m_stored = m_data; }
    void RestorePageState() override
    {
        SetDlgItemText(IDC_NAME, m_data.name);
        CheckDlgButton(IDC_ENABLE, m_data.enabled ? BST_CHECKED : BST_UNCHECKED);
        // Follows m_data, not the edit box, so the flag's state is right only if the working copy
        // was loaded before this runs.
        EnableDlgItem(IDC_ENABLE, !m_data.name.empty());
    }
    void SavePageState() override
    {
        m_data.name = GetDlgItemText(IDC_NAME);
        // Only BST_CHECKED counts as on; any other button state is read as false.
        m_data.enabled = IsDlgButtonChecked(IDC_ENABLE) == BST_CHECKED;
    }
    BOOL Validate() override
    {
        // Reads the control itself, not m_data, so it judges what was typed even before
        // SavePageState has run. An empty name has length 0 and fails the minimum of 1.
        if (!IsTextLengthInRange(IDC_NAME, 1, 20)) {
            ShowWarning(IDS_BAD_NAME);
            return FALSE;
        }
        return TRUE;
    }
    // Replaces the base class's message box, which would wait for an answer, with a list the tests
    // can compare.
    void ShowWarning(UINT id) override { m_warnings.push_back(id); }

    // Working copy between the controls and the stored settings; public so that a test can see
    // what Apply took over without a save.
    Settings m_data;
    std::vector<UINT> m_warnings;

private:
    Settings& m_stored;
};

// Works on a single int instead of a whole Settings, so saving it leaves the name and the flag
// untouched.
class CNumberPage : public CValidatingPropertyPage
{
public:
    explicit CNumberPage(Settings& stored)
        : CValidatingPropertyPage(IDD_PAGE_NUMBER), m_stored(stored)
    {
    }
    void LoadPageData() override { m_nNumber = m_stored.number; }
    void SavePageData() override { m_stored.number = m_nNumber; }
    void RestorePageState() override { SetDlgItemInt(IDC_NUMBER, static_cast<UINT>(m_nNumber)); }
    void SavePageState() override
    {
        m_nNumber = static_cast<int>(GetDlgItemInt(IDC_NUMBER));
        ++m_nSaves;
    }
    BOOL Validate() override
    {
        // The tests use both sides of this range: 0 and 500 are refused, 42 is accepted.
        if (!IsIntInRange(IDC_NUMBER, 1, 99)) {
            ShowWarning(IDS_BAD_NUMBER);
            return FALSE;
        }
        return TRUE;
    }
    void ShowWarning(UINT id) override { m_warnings.push_back(id); }

    int m_nNumber = 0;
    int m_nSaves = 0;
    std::vector<UINT> m_warnings;

private:
    Settings& m_stored;
};

// A wizard page with nothing of its own that counts its activations, may send the wizard on to
// another page and may refuse Cancel.
class CNotePage : public CPropertyPage
{
public:
    CNotePage() : CPropertyPage(IDD_PAGE_NOTE) {}
    LRESULT OnWizardActivate() override
    {
        // Counted before the redirect is returned, so a visit that passes straight through to
        // another page still shows up in the count.
        ++m_nActivations;
        return m_redirect;
    }
    BOOL OnQueryCancel() override
    {
        // Counts refused queries as well as granted ones.
        ++m_nCancelQueries;
        return m_bAllowCancel;
    }

    // 0 lets the page be shown; the template id of another page of the wizard sends it on there
    // instead.
    LRESULT m_redirect = 0;
    BOOL m_bAllowCancel = TRUE;
    int m_nActivations = 0;
    int m_nCancelQueries = 0;
};

// Records the boxes shown while it is installed and answers OK.
class CRecordingBoxes : public IMessageBoxPresenter
{
public:
    // Installing returns the presenter that was active before, which the destructor puts back.
    // Nested recorders must therefore be destroyed in reverse order, as scoped locals are.
    CRecordingBoxes() : m_pPrevious(SetMessageBoxPresenter(this)) {}
    ~CRecordingBoxes() override { SetMessageBoxPresenter(m_pPrevious); }
    // A copy would run the destructor a second time and reinstall the previous presenter while the
    // original recorder is still in use.
    CRecordingBoxes(const CRecordingBoxes&) = delete;
    CRecordingBoxes& operator=(const CRecordingBoxes&) = delete;
    int Show(const MessageBoxRequest& request) override
    {
        // Keeps the request by value, so the tests can inspect it after the caller's own request
        // is gone.
        m_shown.push_back(request);
        return IDOK;
    }

    // Not owned, only handed back; it has to stay alive as long as this recorder.
    IMessageBoxPresenter* m_pPrevious;
    std::vector<MessageBoxRequest> m_shown;
};

// Fails the test on a null pointer or a widget that is no button. The assertion returns from this
// helper only, so the calling test carries on. A disabled button ignores click(), as it would the
// mouse.
void click(QWidget* button)
{
    ASSERT_TRUE(qobject_cast<QAbstractButton*>(button));
    qobject_cast<QAbstractButton*>(button)->click();
}

class PropertySheet : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        // Without this the number page would show its initial 0 instead of the stored 5.
        m_name.LoadPageData();
        m_number.LoadPageData();
    }

    // The two pages in a sheet laid out from the test template, shown modelessly.
    void CreateLaidOut(CTemplatePropertySheet& sheet)
    {
        // The order of adding gives the indexes the tests use: 0 is the name page, 1 the number
        // page.
        sheet.AddPage(&m_name);
        sheet.AddPage(&m_number);
        ASSERT_TRUE(sheet.SetLayoutTemplate(IDD_SHEET_LAYOUT, IDC_PAGE_AREA));
        ASSERT_TRUE(sheet.Create());
    }

    // Declared before the pages because they bind to it when constructed; members are destroyed in
    // reverse, so it also outlives them.
    Settings m_settings;
    CNamePage m_name{m_settings};
    CNumberPage m_number{m_settings};
};

} // namespace

TEST_F(PropertySheet, LaysItselfOutFromItsTemplate)
{
    CTemplatePropertySheet sheet(IDS_GREETING);
    // A fatal assertion inside the helper leaves only the helper, so this wrapper is what stops
    // the test when the sheet could not be created.
    ASSERT_NO_FATAL_FAILURE(CreateLaidOut(sheet));
    EXPECT_EQ(sheet.GetWidget()->windowTitle(), QString("Hello, world"));

    // The start page's font measures everything.
    const CDialogUnits& units = m_name.GetDialogUnits();
    // Template sizes are in dialog units, which scale with the font, so the expected pixels are
    // computed from the page's units and not written as constants.
    EXPECT_EQ(sheet.GetWidget()->size(), units.MapSize(220, 160));
    EXPECT_EQ(sheet.GetDlgItem(IDOK)->geometry(), units.MapRect(56, 140, 50, 14));
    EXPECT_EQ(sheet.GetDlgItem(ID_APPLY_NOW)->geometry(), units.MapRect(164, 140, 50, 14));
    const QRect area = units.MapRect(6, 24, 208, 110);
    EXPECT_EQ(m_name.GetWidget()->geometry(), area);
    QTabBar* tabs = sheet.GetTabControl();
    ASSERT_TRUE(tabs);
    EXPECT_EQ(CDialogControls::ControlId(tabs), kTabRowId);
    // QRect::bottom() is the last row inside the rectangle, so adding 1 gives the first row below
    // the tabs: the page area starts right there, with neither gap nor overlap.
    EXPECT_EQ(tabs->geometry().bottom() + 1, area.top());
    // The tab row starts one pixel left of the page area and is three wider, so it ends two pixels
    // beyond it: an area covering 10 to 109 has tabs covering 9 to 111.
    EXPECT_EQ(tabs->geometry().left(), area.left() - 1);
    EXPECT_EQ(tabs->geometry().width(), area.width() + 3);
    EXPECT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(1), QString("Number"));
    // Filling the controls must not count as a change, or Apply would be enabled from the start.
    EXPECT_FALSE(sheet.GetDlgItem(ID_APPLY_NOW)->isEnabled());
    EXPECT_EQ(CDialogControls::GetText(m_name.GetDlgItem(IDC_NAME)), QString("Alice"));

    // Pages shown later take the same page area.
    tabs->setCurrentIndex(1);
    EXPECT_EQ(sheet.GetActivePage(), &m_number);
    EXPECT_EQ(m_number.GetWidget()->geometry(), area);
    EXPECT_TRUE(m_name.GetWidget()->isHidden());
}

TEST_F(PropertySheet, CtrlTabAndCtrlPageDownGoFromPageToPage)
{
    CTemplatePropertySheet sheet(IDS_GREETING);
    ASSERT_NO_FATAL_FAILURE(CreateLaidOut(sheet));
    sheet.GetWidget()->activateWindow();
    // Activation arrives through the event loop, and without an active window there is no focus
    // widget for the keys below.
    ASSERT_TRUE(waitFor([&] { return QApplication::activeWindow() == sheet.GetWidget(); }));
    m_name.GetDlgItem(IDC_NAME)->setFocus();
    // Sent to whichever control has the focus, as the keyboard does.
    const auto press = [](Qt::Key key, Qt::KeyboardModifiers modifiers) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_TRUE(focus);
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(focus, &event);
    };
    // Each step starts on the page where the last one ended. With two pages, going forward from
    // index 1 wraps to 0 and going back from 0 wraps to 1. Qt reports Shift+Tab as Key_Backtab,
    // hence the last entry.
    const struct
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        CPropertyPage* expected;
    } steps[] = {
        {Qt::Key_Tab, Qt::ControlModifier, &m_number},
        {Qt::Key_PageDown, Qt::ControlModifier, &m_name}, // round to the first page
        {Qt::Key_PageUp, Qt::ControlModifier, &m_number},
        {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, &m_name},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.key);
        press(step.key, step.modifiers);
        EXPECT_EQ(sheet.GetActivePage(), step.expected);
        EXPECT_EQ(sheet.GetTabControl()->currentIndex(), step.expected == &m_name ? 0 : 1);
    }
    // A page that does not validate is not left.
    m_name.SetDlgItemText(IDC_NAME, "");
    m_name.GetDlgItem(IDC_NAME)->setFocus();
    press(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(sheet.GetActivePage(), &m_name);
    // Exactly one warning also shows that the earlier page changes, made with a valid name, raised
    // none.
    EXPECT_EQ(m_name.m_warnings, std::vector<UINT>{IDS_BAD_NAME});
    sheet.DestroyWindow();
}

TEST_F(PropertySheet, SheetThatWouldStandOffTheScreenIsMovedBack)
{
    CTemplatePropertySheet sheet(IDS_GREETING);
    sheet.AddPage(&m_name);
    ASSERT_TRUE(sheet.SetLayoutTemplate(IDD_SHEET_OFFSCREEN, IDC_PAGE_AREA));
    ASSERT_TRUE(sheet.Create());
    const QRect screen = sheet.GetWidget()->screen()->geometry();
    const QRect placed(sheet.GetWidget()->pos(), sheet.GetWidget()->size());
    EXPECT_TRUE(screen.contains(placed)) << placed.x() << "," << placed.y();
    // The edges coincide, so the sheet was moved just far enough to fit and not centred or sent to
    // a default place.
    EXPECT_EQ(placed.right(), screen.right());
    EXPECT_EQ(placed.bottom(), screen.bottom());
}

TEST_F(PropertySheet, PageThatFailsValidationKeepsTheSheetOpen)
{
    CTemplatePropertySheet sheet(IDS_GREETING);
    sheet.AddPage(&m_name);
    sheet.AddPage(&m_number);
    ASSERT_TRUE(sheet.SetLayoutTemplate(IDD_SHEET_LAYOUT, IDC_PAGE_AREA));
    INT_PTR result = 0;
    // Runs once DoModal has started its event loop, when the controls exist and can be operated.
    QTimer::singleShot(0, [&] {
        sheet.GetTabControl()->setCurrentIndex(1);
        m_number.SetDlgItemText(IDC_NUMBER, "500");
        click(sheet.GetDlgItem(IDOK));
        // 500 is above the page's maximum of 99, so OK must warn and leave the modal loop running.
        EXPECT_FALSE(sheet.IsEnded());
        EXPECT_EQ(m_number.m_warnings, std::vector<UINT>{IDS_BAD_NUMBER});
        // Nor can the page be left for another tab.
        sheet.GetTabControl()->setCurrentIndex(0);
        EXPECT_EQ(sheet.GetActivePage(), &m_number);
        // The tab bar has already moved to 0 when the page refuses, so the sheet must set it back
        // to match the page still shown.
        EXPECT_EQ(sheet.GetTabControl()->currentIndex(), 1);
        m_number.SetDlgItemText(IDC_NUMBER, "42");
        click(sheet.GetDlgItem(IDOK));
    });
    // If the steps above fail to close the sheet, this ends it with a result the test does not
    // expect, so the test fails instead of hanging.
    QTimer::singleShot(5000, [&] { sheet.EndDialog(IDABORT); });
    result = sheet.DoModal();
    EXPECT_EQ(result, IDOK);
    // OK has read the control into the page's member; the settings are written by the separate
    // save below.
    EXPECT_EQ(m_number.m_nNumber, 42);
    // The owner saves after OK.
    m_number.SavePageData();
    EXPECT_EQ(m_settings.number, 42);
}

TEST_F(PropertySheet, CancelLeavesTheConfigurationAlone)
{
    CTemplatePropertySheet sheet(IDS_GREETING);
    sheet.AddPage(&m_name);
    ASSERT_TRUE(sheet.SetLayoutTemplate(IDD_SHEET_LAYOUT, IDC_PAGE_AREA));
    QTimer::singleShot(0, [&] {
        m_name.SetDlgItemText(IDC_NAME, "Bob");
        click(sheet.GetDlgItem(IDCANCEL));
    });
    QTimer::singleShot(5000, [&] { sheet.EndDialog(IDABORT); });
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
    // The typed name never gets past the page, as SavePageData is not called on this path.
    EXPECT_EQ(m_settings.name, "Alice");
}

TEST_F(PropertySheet, FillingDoesNotMarkThePageModifiedButTypingDoes)
{
    CPropertySheet sheet(std::string("Plain"), nullptr, 0);
    sheet.AddPage(&m_name);
    ASSERT_TRUE(sheet.Create());
    EXPECT_TRUE(m_name.IsLive());
    EXPECT_FALSE(m_name.IsPageModified());
    qobject_cast<QLineEdit*>(m_name.GetDlgItem(IDC_NAME))->insert("x");
    EXPECT_TRUE(m_name.IsPageModified());
    // Revert reloads from the configuration and clears the mark.
    m_name.SendMessage(WM_COMMAND, MAKEWPARAM(ID_PAGE_REVERT, BN_CLICKED), 0);
    EXPECT_FALSE(m_name.IsPageModified());
    EXPECT_EQ(m_name.GetDlgItemText(IDC_NAME), "Alice");
}

TEST_F(PropertySheet, RevertMovesTheFocusOffAControlItDisables)
{
    CPropertySheet sheet(std::string("Plain"), nullptr, 0);
    sheet.AddPage(&m_name);
    ASSERT_TRUE(sheet.Create());
    sheet.GetWidget()->activateWindow();
    // The flag can take the focus at first because the loaded name, Alice, is not empty.
    QWidget* flag = m_name.GetDlgItem(IDC_ENABLE);
    flag->setFocus();
    ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == flag; }));
    m_settings.name.clear(); // the reloaded settings disable the flag
    m_name.SendMessage(WM_COMMAND, MAKEWPARAM(ID_PAGE_REVERT, BN_CLICKED), 0);
    EXPECT_FALSE(flag->isEnabled());
    // A disabled widget cannot keep the keyboard focus, so it has to move to a control that still
    // accepts input, here the name box.
    EXPECT_TRUE(
        waitFor([&] { return QApplication::focusWidget() == m_name.GetDlgItem(IDC_NAME); }));
}

TEST_F(PropertySheet, ValidatorsReadTheControls)
{
    CPropertySheet sheet(std::string("Plain"), nullptr, 0);
    sheet.AddPage(&m_name);
    ASSERT_TRUE(sheet.Create());
    struct Case
    {
        const char* text;
        int minimum, maximum;
        BOOL inRange;
    };
    // Empty text is refused although 0 lies in the range, so it is not read as 0. Trailing letters
    // are refused, blanks around the number are ignored, and both bounds are included: 0 passes
    // for -10 to 0, and 7 for 7 to 7.
    const Case cases[] = {{"", -10, 0, FALSE}, {"12a", 0, 100, FALSE}, {"-5", -10, 0, TRUE},
                          {"0", -10, 0, TRUE}, {"1", -10, 0, FALSE},   {" 7 ", 7, 7, TRUE}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        m_name.SetDlgItemText(IDC_NAME, c.text);
        EXPECT_EQ(m_name.IsIntInRange(IDC_NAME, c.minimum, c.maximum), c.inRange);
    }
    m_name.SetDlgItemText(IDC_NAME, "");
    EXPECT_TRUE(m_name.IsTextLengthInRange(IDC_NAME, 0, 3));
    EXPECT_FALSE(m_name.IsTextLength(IDC_NAME, 4));
    m_name.SetDlgItemText(IDC_NAME, "abcd");
    EXPECT_TRUE(m_name.IsTextLength(IDC_NAME, 4));
    EXPECT_FALSE(m_name.IsTextLengthInRange(IDC_NAME, 0, 3));

    QTemporaryDir dir;
    // The pattern matches no file until nothing.txt is created below, so the same text is first
    // refused and then accepted.
    m_name.SetDlgItemText(IDC_NAME, dir.path().toStdString() + "/nothing*");
    EXPECT_FALSE(m_name.IsFileFound(IDC_NAME));
    QFile file(dir.filePath("nothing.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_TRUE(m_name.IsFileFound(IDC_NAME));
}

TEST_F(PropertySheet, TheBaseWarningIsABoxOwnedAndCaptionedByTheSheet)
{
    CTemplatePropertySheet sheet(IDS_GREETING);
    sheet.AddPage(&m_name);
    ASSERT_TRUE(sheet.SetLayoutTemplate(IDD_SHEET_LAYOUT, IDC_PAGE_AREA));
    ASSERT_TRUE(sheet.Create());
    // Installed before the warning is raised, so that no real box opens and waits for an answer.
    CRecordingBoxes boxes;
    // The qualified name bypasses CNamePage's override, which would only record the id.
    m_name.CValidatingPropertyPage::ShowWarning(IDS_BAD_NAME);
    ASSERT_EQ(boxes.m_shown.size(), 1u);
    const MessageBoxRequest& box = boxes.m_shown[0];
    EXPECT_EQ(box.strText, "Enter a name.");
    EXPECT_EQ(box.strCaption, "Hello, world");
    EXPECT_EQ(box.Icon(), MB_ICONEXCLAMATION);
    EXPECT_EQ(box.Buttons(), MB_OK);
    EXPECT_EQ(box.pOwner, &sheet);
}

TEST_F(PropertySheet, ApplyFollowsTheModifiedPages)
{
    CPropertySheet sheet(std::string("Plain"), nullptr, 0);
    sheet.AddPage(&m_name);
    sheet.AddPage(&m_number);
    ASSERT_TRUE(sheet.Create());
    QWidget* apply = sheet.GetDlgItem(ID_APPLY_NOW);
    ASSERT_TRUE(apply);
    EXPECT_FALSE(apply->isEnabled());
    // Marking the page alone enables Apply; no control has been changed yet.
    m_name.SetModified(TRUE);
    EXPECT_TRUE(apply->isEnabled());
    m_name.SetDlgItemText(IDC_NAME, "Carol");
    click(apply);
    EXPECT_FALSE(apply->isEnabled());
    EXPECT_FALSE(sheet.IsEnded());
    // Apply has pulled the text from the control into the working copy while the sheet stays open.
    EXPECT_EQ(m_name.m_data.name, "Carol");
}

TEST_F(PropertySheet, WizardGoesBackNextAndFinish)
{
    CPropertySheet sheet(std::string("Wizard"), nullptr, 0);
    sheet.AddPage(&m_name);
    sheet.AddPage(&m_number);
    // Set before Create, so that the sheet is built with wizard buttons and without a tab row.
    sheet.SetWizardMode();
    ASSERT_TRUE(sheet.Create());
    EXPECT_EQ(sheet.GetTabControl(), nullptr);
    QWidget* back = sheet.GetDlgItem(ID_WIZBACK);
    QWidget* next = sheet.GetDlgItem(ID_WIZNEXT);
    QWidget* finish = sheet.GetDlgItem(ID_WIZFINISH);
    ASSERT_TRUE(back && next && finish);
    EXPECT_FALSE(back->isEnabled());
    EXPECT_TRUE(finish->isHidden());

    // A name that does not validate keeps the wizard on its page.
    m_name.SetDlgItemText(IDC_NAME, "");
    click(next);
    EXPECT_EQ(sheet.GetActivePage(), &m_name);
    m_name.SetDlgItemText(IDC_NAME, "Dora");
    click(next);
    EXPECT_EQ(sheet.GetActivePage(), &m_number);

    // Finish takes the place of Next, so the two are not shown together.
    sheet.SetWizardButtons(PSWIZB_BACK | PSWIZB_FINISH);
    EXPECT_TRUE(next->isHidden());
    EXPECT_FALSE(finish->isHidden());
    click(back);
    EXPECT_EQ(sheet.GetActivePage(), &m_name);
    // Back led to the name page; this returns to the last page by index, since Next is hidden by
    // now.
    sheet.SetActivePage(1);
    click(finish);
    EXPECT_TRUE(sheet.IsEnded());
}

TEST_F(PropertySheet, EnterInAWizardPressesNextOrFinishAndNothingElse)
{
    CPropertySheet sheet(std::string("Wizard"), nullptr, 0);
    sheet.AddPage(&m_name);
    sheet.AddPage(&m_number);
    sheet.SetWizardMode();
    // The key goes to the sheet's own widget and not to a focused control, so it is the sheet that
    // picks the button to press.
    const auto enter = [&] {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(sheet.GetWidget(), &key);
    };
    QTimer::singleShot(0, [&] {
        // Without a Next to press the wizard neither moves nor ends.
        sheet.SetWizardButtons(PSWIZB_BACK);
        enter();
        EXPECT_FALSE(sheet.IsEnded());
        EXPECT_EQ(sheet.GetActivePage(), &m_name);
        sheet.SetWizardButtons(PSWIZB_NEXT);
        enter();
        EXPECT_EQ(sheet.GetActivePage(), &m_number);
        // A disabled Finish must not respond to Enter either.
        sheet.SetWizardButtons(PSWIZB_BACK | PSWIZB_DISABLEDFINISH);
        enter();
        EXPECT_FALSE(sheet.IsEnded());
        sheet.SetWizardButtons(PSWIZB_BACK | PSWIZB_FINISH);
        enter();
        // Keeps a failing test from staying in the modal loop; the IDABORT result then fails the
        // check below.
        if (!sheet.IsEnded())
            sheet.EndDialog(IDABORT);
    });
    EXPECT_EQ(sheet.DoModal(), ID_WIZFINISH);
}

TEST_F(PropertySheet, WizardPagesRedirectInAChainBackValidatesAndCancelMayBeRefused)
{
    // Declared before the sheet, so it is destroyed after the sheet that refers to it.
    CNotePage note;
    CPropertySheet sheet(std::string("Wizard"), nullptr, 0);
    sheet.AddPage(&m_name);
    sheet.AddPage(&note);
    sheet.AddPage(&m_number);
    sheet.SetWizardMode();
    ASSERT_TRUE(sheet.Create());
    QWidget* back = sheet.GetDlgItem(ID_WIZBACK);
    QWidget* next = sheet.GetDlgItem(ID_WIZNEXT);
    sheet.SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);

    // The note page sends Next on to the number page, and the number page's Back lands on the
    // note page again, which sends it on to the name page: redirects chain.
    note.m_redirect = IDD_PAGE_NUMBER;
    click(next);
    EXPECT_EQ(sheet.GetActivePage(), &m_number);
    // The page was asked once even though it was passed over and is not visible.
    EXPECT_EQ(note.m_nActivations, 1);
    EXPECT_FALSE(note.IsWindowVisible());

    // Back asks the page being left: a number out of range keeps the wizard on it.
    m_number.SetDlgItemText(IDC_NUMBER, "0");
    click(back);
    EXPECT_EQ(sheet.GetActivePage(), &m_number);
    EXPECT_EQ(m_number.m_warnings, std::vector<UINT>{IDS_BAD_NUMBER});
    m_number.SetDlgItemText(IDC_NUMBER, "42");
    // Left pointing at the number page, the redirect would send Back straight to where it started.
    note.m_redirect = IDD_PAGE_NAME;
    click(back);
    EXPECT_EQ(sheet.GetActivePage(), &m_name);
    EXPECT_EQ(m_number.m_nNumber, 42);
    // One activation on the way forward and one on the way back.
    EXPECT_EQ(note.m_nActivations, 2);

    // Cancel asks the page shown first; refused, the wizard stays.
    note.m_redirect = 0;
    click(next);
    ASSERT_EQ(sheet.GetActivePage(), &note);
    note.m_bAllowCancel = FALSE;
    click(sheet.GetDlgItem(IDCANCEL));
    EXPECT_FALSE(sheet.IsEnded());
    note.m_bAllowCancel = TRUE;
    click(sheet.GetDlgItem(IDCANCEL));
    EXPECT_TRUE(sheet.IsEnded());
    EXPECT_EQ(note.m_nCancelQueries, 2);
}
