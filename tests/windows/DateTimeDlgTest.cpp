// The date and time dialog from the shipped template, driven through its fields and spin
// buttons inside its modal loop.
#include "platform/win/WinMessages.h"
#include "platform/win/ui/CDialogControls.h"
#include "resources/module/DialogIds.h"
#include "tests/uisupport/UiTestFixture.h"
#include "windows/CDateTimeDlg.h"
#include "windows/CIntlSettings.h"

#include <QApplication>
#include <QDateTime>
#include <QLineEdit>
#include <QScrollBar>
#include <QTimer>
#include <functional>

namespace {

// Plays field entries, spin clicks and OK into the date and time dialog, then checks its result,
// time, texts and focus. RunDialog queues the steps on a timer before it enters the modal loop and
// gathers what it reads there in an Outcome. The regional values and the default locale are shared
// by the whole process, so they are set before a dialog is built and put back in TearDown. Further
// tests cover the order of the fields, the clock values taken from a locale and the caption of the
// second mode.
class DateTimeDlgTest : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // The cases expect English weekday names such as Sunday, whatever the machine's own locale
        // is.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void TearDown() override
    {
        // Removes the values the last case installed, so they do not reach the next test.
        CIntlSettings::Install(std::nullopt);
        QLocale::setDefault(QLocale::system());
    }

    // Supplies the dialog templates; tests that open a dialog assert first that it loaded.
    ScopedModule m_module{"kexora.kxr"};
};

// One action on the dialog. Set writes a control's text, Up and Down press a spin arrow once with
// the given field focused, and Ok presses the OK button.
struct Step
{
    enum Kind
    {
        Set,
        Up,
        Down,
        Ok
    };
    // The defaults let a step that needs no control be written as {Step::Ok}.
    Step(Kind k, int nId = 0, QString str = {}) : kind(k), id(nId), text(std::move(str)) {}
    Kind kind;
    int id;
    QString text;
};

struct Outcome
{
    INT_PTR result = 0;
    CTime time;
    // Points into a dialog that no longer exists once RunDialog returns, so the cases compare the
    // control id kept under key -1 instead.
    QWidget* pFocus = nullptr;
    std::map<int, QString> fields;
};

// Builds the time from local date and time with the seconds at 0, so a dialog that works in whole
// minutes can match it exactly.
CTime At(int y, int mo, int d, int h, int mi)
{
    return CTime(QDateTime(QDate(y, mo, d), QTime(h, mi)).toSecsSinceEpoch());
}

// Runs the dialog: the steps play inside its modal loop; Cancel ends it when no step did.
Outcome RunDialog(CTime start, const std::vector<Step>& steps, int nMode = 1)
{
    CDateTimeDlg dlg;
    dlg.m_time = start;
    dlg.m_nMode = nMode;
    Outcome outcome;
    // Queued before DoModal and fired once its loop runs. The captures by reference hold because
    // DoModal returns before these locals go away.
    QTimer::singleShot(0, [&] {
        for (const Step& step : steps) {
            QWidget* pControl = step.id ? dlg.GetDlgItem(step.id) : nullptr;
            switch (step.kind) {
            case Step::Set:
                CDialogControls::SetText(pControl, step.text);
                break;
            case Step::Up:
            case Step::Down: {
                // One spin serves several fields, and the focused field is the one it changes.
                if (pControl)
                    pControl->setFocus();
                // Hour, minute, designator and a step without an id go to the time spin. Any other
                // id goes to the date spin, including one that is not a date field, such as
                // IDC_DT_NOW.
                const bool bTime = step.id == IDC_DT_HOUR || step.id == IDC_DT_MINUTE ||
                                   step.id == IDC_DT_AMPM || step.id == 0;
                auto* pSpin = qobject_cast<QScrollBar*>(
                    dlg.GetDlgItem(bTime ? IDC_DT_TIME_SPIN : IDC_DT_DATE_SPIN));
                // The upper arrow of a scroll bar subtracts from its value, yet here it raises the
                // field: Up on January gives February.
                pSpin->triggerAction(step.kind == Step::Up ? QAbstractSlider::SliderSingleStepSub
                                                           : QAbstractSlider::SliderSingleStepAdd);
                break;
            }
            case Step::Ok:
                // A refused OK leaves the dialog running with the focus on the faulty field, which
                // is what is read below.
                dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
                break;
            }
        }
        // Read inside the loop, after the last step, while the controls still exist.
        for (int id : {IDC_DT_MONTH, IDC_DT_DAY, IDC_DT_YEAR, IDC_DT_HOUR, IDC_DT_MINUTE,
                       IDC_DT_AMPM, IDC_DT_WEEKDAY, IDC_DT_24HOUR})
            outcome.fields[id] = CDialogControls::GetText(dlg.GetDlgItem(id));
        outcome.pFocus = dlg.GetWidget()->focusWidget();
        if (outcome.pFocus)
            outcome.fields[-1] = QString::number(CDialogControls::ControlId(outcome.pFocus));
        // Without this the loop would not return after a refused OK. It also means that IDCANCEL
        // in a case stands for either a refusal or no OK step at all.
        if (!dlg.IsEnded())
            dlg.EndDialog(IDCANCEL);
    });
    outcome.result = dlg.DoModal();
    outcome.time = dlg.m_time;
    return outcome;
}

TEST_F(DateTimeDlgTest, FieldsStepsAndChecksGiveTheTime)
{
    ASSERT_TRUE(m_module.Loaded());
    // The first set gives a 12-hour clock and no leading zeros in month and day; the second gives
    // a 24-hour clock, where 7 o'clock reads 07.
    const CIntlSettings::Values us = {{"sShortDate", "M/d/yyyy"}, {"sDate", "/"}, {"iTime", "0"}};
    const CIntlSettings::Values de = {
        {"sShortDate", "dd.MM.yyyy"}, {"sDate", "."}, {"iTime", "1"}, {"iTLZero", "1"}};
    struct Case
    {
        const char* name;
        CIntlSettings::Values intl;
        CTime start;
        std::vector<Step> steps;
        INT_PTR result;
        std::optional<CTime> expected; // m_time at the end
        std::map<int, QString> fields; // -1: the id of the focused field
    };
    // The 31st of January in a leap year: one month on, the day has to drop to 29, and setting
    // February 29 directly is valid.
    const CTime jan31 = At(2024, 1, 31, 9, 5);
    // Years run from 1995 to 2037 in two digits: 96 reads as 1996, 50 lies outside and is refused,
    // and the spin goes from 37 round to 95 and back. With a designator, 12 PM stays 12, 12 AM
    // becomes 0, and 13 PM stays 13 rather than becoming 25. A minute step down from 9:00 gives
    // 9:59, so the hour does not follow. When month 13 and minute 60 are both wrong, the focus
    // ends on the minute.
    const Case cases[] = {
        {"shown on a 12-hour clock",
         us,
         At(1999, 12, 5, 0, 7),
         {},
         IDCANCEL,
         {},
         {{IDC_DT_MONTH, "12"},
          {IDC_DT_DAY, "5"},
          {IDC_DT_YEAR, "99"},
          {IDC_DT_HOUR, "12"},
          {IDC_DT_MINUTE, "07"},
          {IDC_DT_AMPM, "AM"},
          {IDC_DT_WEEKDAY, "Sunday"}}},
        {"shown on a 24-hour clock with leading zeros",
         de,
         At(2003, 4, 6, 7, 30),
         {},
         IDCANCEL,
         {},
         {{IDC_DT_MONTH, "04"},
          {IDC_DT_DAY, "06"},
          {IDC_DT_YEAR, "03"},
          {IDC_DT_HOUR, "07"},
          {IDC_DT_24HOUR, "PM"}}},
        {"two-digit years",
         us,
         jan31,
         {{Step::Set, IDC_DT_YEAR, "96"}, {Step::Ok}},
         IDOK,
         At(1996, 1, 31, 9, 5),
         {}},
        {"12 PM is noon",
         us,
         jan31,
         {{Step::Set, IDC_DT_HOUR, "12"}, {Step::Set, IDC_DT_AMPM, "pm"}, {Step::Ok}},
         IDOK,
         At(2024, 1, 31, 12, 5),
         {}},
        {"12 AM is midnight",
         us,
         jan31,
         {{Step::Set, IDC_DT_HOUR, "12"}, {Step::Set, IDC_DT_AMPM, "AM"}, {Step::Ok}},
         IDOK,
         At(2024, 1, 31, 0, 5),
         {}},
        {"13 PM stands as 13",
         us,
         jan31,
         {{Step::Set, IDC_DT_HOUR, "13"}, {Step::Set, IDC_DT_AMPM, "PM"}, {Step::Ok}},
         IDOK,
         At(2024, 1, 31, 13, 5),
         {}},
        {"24-hour clock",
         de,
         jan31,
         {{Step::Set, IDC_DT_HOUR, "23"}, {Step::Ok}},
         IDOK,
         At(2024, 1, 31, 23, 5),
         {}},
        {"leap day accepted",
         us,
         jan31,
         {{Step::Set, IDC_DT_MONTH, "2"}, {Step::Set, IDC_DT_DAY, "29"}, {Step::Ok}},
         IDOK,
         At(2024, 2, 29, 9, 5),
         {}},
        {"no leap day in 2023",
         us,
         jan31,
         {{Step::Set, IDC_DT_MONTH, "2"},
          {Step::Set, IDC_DT_DAY, "29"},
          {Step::Set, IDC_DT_YEAR, "23"},
          {Step::Ok}},
         IDCANCEL,
         {},
         {{-1, QString::number(IDC_DT_DAY)}}},
        {"year 50 refused",
         us,
         jan31,
         {{Step::Set, IDC_DT_YEAR, "50"}, {Step::Ok}},
         IDCANCEL,
         {},
         {{-1, QString::number(IDC_DT_YEAR)}}},
        {"the last faulty field wins",
         us,
         jan31,
         {{Step::Set, IDC_DT_MONTH, "13"}, {Step::Set, IDC_DT_MINUTE, "60"}, {Step::Ok}},
         IDCANCEL,
         {},
         {{-1, QString::number(IDC_DT_MINUTE)}}},
        {"the day is checked only when the date reads",
         us,
         jan31,
         {{Step::Set, IDC_DT_MONTH, "13"}, {Step::Set, IDC_DT_DAY, "40"}, {Step::Ok}},
         IDCANCEL,
         {},
         {{-1, QString::number(IDC_DT_MONTH)}}},
        {"a bad designator",
         us,
         jan31,
         {{Step::Set, IDC_DT_AMPM, "XM"}, {Step::Ok}},
         IDCANCEL,
         {},
         {{-1, QString::number(IDC_DT_AMPM)}}},
        {"year wraps from 37 to 95",
         us,
         At(2037, 3, 1, 9, 0),
         {{Step::Up, IDC_DT_YEAR}, {Step::Ok}},
         IDOK,
         At(1995, 3, 1, 9, 0),
         {{IDC_DT_YEAR, "95"}}},
        {"year wraps from 95 to 37",
         us,
         At(1995, 3, 1, 9, 0),
         {{Step::Down, IDC_DT_YEAR}, {Step::Ok}},
         IDOK,
         At(2037, 3, 1, 9, 0),
         {}},
        {"a month step cuts the day",
         us,
         jan31,
         {{Step::Up, IDC_DT_MONTH}, {Step::Ok}},
         IDOK,
         At(2024, 2, 29, 9, 5),
         {{IDC_DT_DAY, "29"}, {IDC_DT_WEEKDAY, "Thursday"}}},
        {"minutes wrap",
         us,
         At(2024, 1, 31, 9, 0),
         {{Step::Down, IDC_DT_MINUTE}, {Step::Ok}},
         IDOK,
         At(2024, 1, 31, 9, 59),
         {}},
        {"the designator toggles",
         us,
         jan31,
         {{Step::Up, IDC_DT_AMPM}, {Step::Ok}},
         IDOK,
         At(2024, 1, 31, 21, 5),
         {{IDC_DT_AMPM, "PM"}}},
        {"a spin without its field focuses the day",
         us,
         jan31,
         {{Step::Up, IDC_DT_NOW}},
         IDCANCEL,
         jan31,
         {{-1, QString::number(IDC_DT_DAY)}}},
        // A month out of range gives no date: a spin step leaves the time as it was.
        {"a bad month leaves the time",
         us,
         jan31,
         {{Step::Set, IDC_DT_MONTH, "14"}, {Step::Up, IDC_DT_DAY}},
         IDCANCEL,
         jan31,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Has to precede RunDialog, which builds the dialog under these values.
        CIntlSettings::Install(c.intl);
        const Outcome outcome = RunDialog(c.start, c.steps);
        EXPECT_EQ(outcome.result, c.result);
        // Cases that expect a refusal mostly leave this out and check the focus instead.
        if (c.expected) {
            EXPECT_EQ(QDateTime::fromSecsSinceEpoch(outcome.time.GetTime()),
                      QDateTime::fromSecsSinceEpoch(c.expected->GetTime()));
        }
        // Only the fields a case lists are compared. If nothing had the focus there is no entry
        // under -1, and at() throws.
        for (const auto& [id, text] : c.fields)
            EXPECT_EQ(outcome.fields.at(id), text) << "field " << id;
    }
}

TEST_F(DateTimeDlgTest, ShortDateFormatOrdersTheFields)
{
    ASSERT_TRUE(m_module.Loaded());
    struct Case
    {
        const char* format;
        // Control ids in the order the format names them, first at the left.
        std::array<int, 3> leftToRight;
    };
    const Case cases[] = {
        {"M/d/yy", {IDC_DT_MONTH, IDC_DT_DAY, IDC_DT_YEAR}},
        {"dd.MM.yy", {IDC_DT_DAY, IDC_DT_MONTH, IDC_DT_YEAR}},
        {"yy-MM-dd", {IDC_DT_YEAR, IDC_DT_MONTH, IDC_DT_DAY}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        // Only the date format is installed; the other regional values are left out.
        CIntlSettings::Install(CIntlSettings::Values{{"sShortDate", c.format}});
        CDateTimeDlg dlg;
        // Created without a modal loop, as only positions and tab order are read and no input is
        // played.
        ASSERT_TRUE(dlg.Create());
        // Left edges are enough: each must lie strictly to the right of the one before.
        const int x0 = dlg.GetDlgItem(c.leftToRight[0])->x();
        const int x1 = dlg.GetDlgItem(c.leftToRight[1])->x();
        const int x2 = dlg.GetDlgItem(c.leftToRight[2])->x();
        EXPECT_LT(x0, x1);
        EXPECT_LT(x1, x2);
        // Tab goes through the fields in the order they stand.
        const auto nextField = [](QWidget* pWidget) {
            // Steps over buttons, spins and other widgets that are not line edits. The focus chain
            // is a ring, so starting from a line edit the walk ends at the latest where it began.
            do
                pWidget = pWidget->nextInFocusChain();
            while (!qobject_cast<QLineEdit*>(pWidget));
            return pWidget;
        };
        EXPECT_EQ(nextField(dlg.GetDlgItem(c.leftToRight[0])), dlg.GetDlgItem(c.leftToRight[1]));
        EXPECT_EQ(nextField(dlg.GetDlgItem(c.leftToRight[1])), dlg.GetDlgItem(c.leftToRight[2]));
        // The next format is installed only after this window is gone.
        dlg.DestroyWindow();
    }
}

TEST_F(DateTimeDlgTest, TheLocalesClockGivesTheDesignatorsOnlyToATwelveHourTime)
{
    struct Case
    {
        QLocale locale;
        const char* iTime;
        const char* am;
        const char* pm;
    };
    const Case cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), "0", "AM", "PM"},
        {QLocale(QLocale::German, QLocale::Germany), "1", "", ""},
        {QLocale::c(), "1", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        const CIntlSettings intl = CIntlSettings::FromLocale(c.locale);
        // The fallback "?" matches none of the expected values, so a missing iTime fails here.
        EXPECT_EQ(intl.GetString("iTime", "?"), c.iTime);
        EXPECT_EQ(intl.GetString("s1159", "AM"), c.am);
        EXPECT_EQ(intl.GetString("s2359", "PM"), c.pm);
    }
}

TEST_F(DateTimeDlgTest, TheSchedulingModeTakesItsOwnTemplate)
{
    ASSERT_TRUE(m_module.Loaded());
    CDateTimeDlg dlg;
    // Set before DoModal, since the mode decides which template the window is made from.
    dlg.m_nMode = 2;
    QString caption;
    QTimer::singleShot(0, [&] {
        // The title is read inside the loop, while the window exists.
        caption = dlg.GetWidget()->windowTitle();
        // Nothing else closes the dialog, so without this DoModal would not return.
        dlg.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(caption, "Send At");
}

} // namespace
