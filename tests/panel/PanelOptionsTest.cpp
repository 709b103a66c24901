// The Options key runs the settings' options sheet with the panel as its host.
#include "PanelCommandsFixture.h"
#include "panel/CControlPanel.h"
#include "panel/CPanelOptionsHost.h"
#include "panel/CVideoPhoneSupport.h"
#include "platform/video/CVideoStackLoader.h"
#include "tests/settings/SheetDriver.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace kx::test;

// Runs the same sheet three times on one panel: as installed, with one page switched off, and
// closed with OK. The second lambda of RunModalSheet works on the sheet while it is open, because
// RunOptions does not return before it closes.
TEST_F(PanelCommandsFixture, OptionsKeyRunsTheSheetAndOkShowsWhatWasStored)
{
    m_panel->ShowWindow(SW_SHOW);
    // The sounds the pages check for, as start-up leaves them in the data directory.
    for (const char* sound : {"ModRing.wav", "On-Hold Music.wav", "On-Hold Courtesy Message.wav",
                              "Answering Machine Greeting.wav", "Default System Greeting.wav"})
        QFile::copy(QStringLiteral(KX_PROMPT_DIR "/") + sound,
                    QString::fromStdString(m_app->GetDefaultDir()) + sound);
    // Filled from inside the open sheet and used after it has closed, as the measure for the next
    // run.
    QStringList advanced;
    RunModalSheet([&] { return m_cmd->OptionsHost().RunOptions(); },
                  [&](SheetDriver& sheet) {
                      advanced = sheet.Captions();
                      // The environment can name another directory for the picture; without it the
                      // picture goes to skin-shots below the working directory.
                      const QString shots = qEnvironmentVariable("KX_SKIN_SHOTS", "skin-shots");
                      QDir().mkpath(shots);
                      EXPECT_TRUE(QApplication::activeModalWidget()->grab().save(
                          shots + "/options-from-panel.png"));
                  });
    EXPECT_GE(advanced.size(), 4);

    // Caller ID switched off for the installation: one page fewer.
    ASSERT_TRUE(kxhelpSetRegistryLocalBinary("\\Features", "DisableCallerID",
                                             std::array<BYTE, 4>{1, 0, 0, 0}));
    QStringList withoutCallerId;
    RunModalSheet([&] { return m_cmd->OptionsHost().RunOptions(); },
                  [&](SheetDriver& sheet) { withoutCallerId = sheet.Captions(); });
    // Compared with the first run and not with a fixed number, so the check holds whatever pages
    // the installation has. The sheet reads the switch anew when it is opened.
    EXPECT_EQ(withoutCallerId.size(), advanced.size() - 1);

    // OK: the panel picks up the local number the pages left.
    ASSERT_TRUE(kxhelpSetConfigLineString(kxhelpGetCurrentConfigurationName(), 1,
                                          "LocalPhoneNumber", "5550100"));
    const INT_PTR result = RunModalSheet([&] { return m_cmd->OptionsHost().RunOptions(); },
                                         [&](SheetDriver& sheet) { sheet.Click(IDOK); });
    // If the sheet did not end with OK, the text of the last message box is printed as the likely
    // reason.
    EXPECT_EQ(result, IDOK) << (m_boxes.Shown().empty() ? std::string()
                                                        : m_boxes.Shown().back().strText);
    // The number can be looked for only if the skin has the text control.
    if (m_panel->GetControl(5001)) {
        EXPECT_NE(Text(5001).find("5550100"), std::string::npos);
    }
}

TEST_F(PanelCommandsFixture, WithoutAVideoStackTheOptionsSheetHasNoVideoPage)
{
    // Video set up and allowed everywhere: only the missing stack keeps the page out.
    ASSERT_TRUE(kxhelpSetRegistryLocalString("\\ControlPanel", "VideoPhonePlatform",
                                             "Marbek H324 Video KXC"));
    // Both switches are stored as four bytes, lowest first, so these read as 1.
    for (const char* value : {"SupportDirectVideo", "SupportVideo"})
        ASSERT_TRUE(
            kxhelpSetRegistryLocalBinary("\\ControlPanel", value, std::array<BYTE, 4>{1, 0, 0, 0}));
    // Has to come before InitVideoSupport, which then finds no stack to load.
    CVideoStackLoader::Install(nullptr);
    m_panel->InitVideoSupport();
    // Makes sure that the stack really failed; otherwise the list below would prove nothing.
    ASSERT_TRUE(m_panel->GetVideo().MarbekVideoFailed());

    QStringList captions;
    RunModalSheet([&] { return m_cmd->OptionsHost().RunOptions(); },
                  [&](SheetDriver& sheet) { captions = sheet.Captions(); });
    // The whole list is compared, names and order, so an extra page of any kind fails as well.
    const QStringList withoutVideo = {"Line",    "Answering", "Mailboxes",
                                      "Dialing", "On Hold",   "Caller ID"};
    EXPECT_EQ(captions, withoutVideo);
}
