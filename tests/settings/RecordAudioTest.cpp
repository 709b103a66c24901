// The sound-recording dialog on the shipped template, recording from and playing to a sound
// device the test drives: takes, the name the user chooses, the device and quality lists and
// the failures the user is told about.
#include "RecordingFixture.h"
#include "app/main/AppInterfaces.h"
#include "platform/kxhelp/kxhelp.h"
#include "platform/media/QRVLine.h"
#include "platform/sound/SoundFileReader.h"
#include "resources/module/SetupIds.h"
#include "settings/CRecordAudio.h"
#include "tests/support/FileDialogScript.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/WaitFor.h"
#include "tests/windows/DialogTestSupport.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>

namespace {

using kx::test::waitFor;
using kx::test::WhenFileDialogShows;

// Null when the id names no button. Callers click or query the result directly, so pass ids of
// buttons that are on the template.
QAbstractButton* Button(CDialog& dlg, int id)
{
    return qobject_cast<QAbstractButton*>(dlg.GetDlgItem(id));
}

// The enabled state of OK, Record, Stop and Play.
std::string Buttons(CDialog& dlg)
{
    // One digit for each button in that fixed order, so a single string compare checks all four.
    // "0100" is the dialog without a take, "0010" is recording or playing, and "1101" is a
    // finished take that can be accepted, replaced or played.
    std::string state;
    for (int id : {IDOK, IDC_RA_RECORD, IDC_RA_STOP, IDC_RA_PLAY})
        state += Button(dlg, id)->isEnabled() ? '1' : '0';
    return state;
}

// The length is read back from the file itself, not from the dialog. A file that does not open
// gives -1, which stays distinct from an empty take of 0 frames.
std::int64_t Frames(const std::string& path)
{
    auto reader = kx::sound::SoundFileReader::open(path);
    return reader.ok() ? reader.value().fileFrames() : -1;
}

// The names come sorted, so the result compares directly with a literal list. Subfolders and
// hidden files are left out.
QStringList Files(const std::string& dir)
{
    return QDir(QString::fromStdString(dir)).entryList(QDir::Files, QDir::Name);
}

// A failed open is recorded as a fatal failure, but it returns from this helper alone: the calling
// test runs on.
void WriteFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
}

// A file that is missing or cannot be opened reads as empty, so comparing it with non-empty
// content fails.
QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The user's answer to the save-as dialog: the proposed name noted, the given path chosen (an
// existing file replaced without a question, as after the user confirmed it).
std::function<void(QFileDialog&)> ChooseName(const QString& path, QString* proposed = nullptr)
{
    // The function runs later, inside the file dialog's loop, so path and pointer are captured by
    // value. The string behind `proposed` must live until that dialog has closed.
    return [path, proposed](QFileDialog& files) {
        // Read before selectFile replaces the dialog's own proposal. value(0) gives an empty
        // string if nothing is selected.
        if (proposed)
            *proposed = files.selectedFiles().value(0);
        files.selectFile(path);
        files.setOption(QFileDialog::DontConfirmOverwrite);
        // QFileDialog declares accept() protected while QDialog has it public. The call is
        // virtual, so the file dialog's own accept still runs.
        static_cast<QDialog&>(files).accept();
    };
}

// The dialog with the product line's capability word the test gives.
class CapsRecordAudio : public CRecordAudio
{
public:
    using CRecordAudio::CRecordAudio;
    // No capability bits unless the test sets them before it runs the dialog.
    DWORD m_dwCaps = 0;

protected:
    DWORD GetLineCaps() const override { return m_dwCaps; }
};

// Gives each test an empty folder for takes within its fresh directories, and the steps for one
// complete take with the checks that hold at each step.
class RecordAudioTest : public RecordingTest
{
protected:
    void SetUp() override
    {
        RecordingTest::SetUp();
        m_strFolder = m_dirs.Path("takes").toStdString();
        // The folder has to exist beforehand: Record fails on a missing one and does not create
        // it, as the test with the missing folder shows.
        QDir().mkpath(QString::fromStdString(m_strFolder));
    }

    // One take of `samples` samples from the device: Record, the device hears them, Stop.
    void RecordTake(CRecordAudio& dlg, std::size_t samples)
    {
        // click() runs the button's handler before it returns, so the device and the buttons can
        // be checked on the next lines without waiting.
        Button(dlg, IDC_RA_RECORD)->click();
        ASSERT_TRUE(m_sound.recording);
        EXPECT_EQ(Buttons(dlg), "0010");
        // The takes are mono, so the number of samples fed is also the number of frames expected
        // in the file: 800 samples read back as 800 frames.
        m_sound.feed(std::vector<std::int16_t>(samples, 1200));
        Button(dlg, IDC_RA_STOP)->click();
        EXPECT_FALSE(m_sound.recording);
        // With a take at hand OK and Play become available, Record offers a replacement, and Stop
        // has nothing left to stop.
        EXPECT_EQ(Buttons(dlg), "1101");
    }

    // Tests append "/" and the file name themselves.
    std::string m_strFolder;
};

} // namespace

// The two takes differ in length so that the file shows which one survived: 800 frames would be
// the first, 1600 is the second. With m_bAskFileName off, OK returns the take under its own name
// and opens no save-as dialog.
TEST_F(RecordAudioTest, ASecondTakeReplacesTheFirstAndOkWithoutANameReturnsIt)
{
    CRecordAudio dlg(SettingsAppOf(*m_app));
    dlg.m_strDirectory = m_strFolder;
    dlg.m_bAskFileName = FALSE;
    std::vector<QStringList> filesAfterTake;
    std::string firstTake;
    ASSERT_EQ(RunModal<CRecordAudio>(dlg,
                                     [&](CRecordAudio& d) {
                                         // Before the first take there is nothing to accept, stop
                                         // or play.
                                         EXPECT_EQ(Buttons(d), "0100");
                                         RecordTake(d, 800);
                                         firstTake = d.m_strFilename;
                                         // Listed after each take, because a listing at the end
                                         // could not show whether the second take had stood beside
                                         // the first for a while.
                                         filesAfterTake.push_back(Files(m_strFolder));
                                         RecordTake(d, 1600);
                                         filesAfterTake.push_back(Files(m_strFolder));
                                         Button(d, IDOK)->click();
                                     }),
              IDOK);
    EXPECT_EQ(filesAfterTake, (std::vector<QStringList>(2, QStringList{"00000000.WAV"})));
    // The dialog object outlives its modal run, so the result is read from it afterwards.
    EXPECT_EQ(dlg.m_strFilename, m_strFolder + "/00000000.WAV");
    EXPECT_EQ(Frames(dlg.m_strFilename), 1600);
    int device = 0;
    // The run also leaves the chosen device in the configuration, the same entry from which the
    // dialog takes its selection when it opens.
    ASSERT_TRUE(kxhelpGetConfigInt("", "RecordDevice", 0, device));
    EXPECT_EQ(device, CRecordAudio::kDeviceSoundCard);
}

// Cancel comes with one take finished and another in progress. It has to stop the device as well
// as remove the file, and the empty path tells the caller that there is nothing to use.
TEST_F(RecordAudioTest, CancelDeletesTheTakeAndReturnsNoPath)
{
    CRecordAudio dlg(SettingsAppOf(*m_app));
    dlg.m_strDirectory = m_strFolder;
    ASSERT_EQ(RunModal<CRecordAudio>(dlg,
                                     [&](CRecordAudio& d) {
                                         RecordTake(d, 800);
                                         // Cancel while a second take still records.
                                         Button(d, IDC_RA_RECORD)->click();
                                         // Gives the second take some data, so Cancel meets a
                                         // recording that has really begun.
                                         m_sound.feed(std::vector<std::int16_t>(400, 900));
                                         Button(d, IDCANCEL)->click();
                                     }),
              IDCANCEL);
    EXPECT_TRUE(dlg.m_strFilename.empty());
    EXPECT_TRUE(Files(m_strFolder).isEmpty());
    EXPECT_FALSE(m_sound.recording);
}

// Playing is driven by hand: the test pulls blocks from the stream until it runs dry, then expects
// the dialog to return by itself to the state it had after Stop.
TEST_F(RecordAudioTest, PlayPlaysTheTakeAndTheStreamsEndEnablesTheButtons)
{
    CRecordAudio dlg(SettingsAppOf(*m_app));
    dlg.m_strDirectory = m_strFolder;
    dlg.m_bAskFileName = FALSE;
    std::string whilePlaying;
    std::string afterPlaying;
    ASSERT_EQ(RunModal<CRecordAudio>(dlg,
                                     [&](CRecordAudio& d) {
                                         RecordTake(d, 800);
                                         Button(d, IDC_RA_PLAY)->click();
                                         // Noted before the first block is pulled, while the
                                         // stream cannot have reached its end.
                                         whilePlaying = Buttons(d);
                                         // The take plays to its end by itself.
                                         while (m_sound.playing && m_sound.pump(160) == 160) {
                                         }
                                         // The end of the stream may reach the dialog later than
                                         // the last block pulled, so the state is waited for
                                         // instead of being read at once.
                                         EXPECT_TRUE(waitFor([&] { return Buttons(d) == "1101"; }));
                                         afterPlaying = Buttons(d);
                                         Button(d, IDOK)->click();
                                     }),
              IDOK);
    EXPECT_EQ(whilePlaying, "0010");
    EXPECT_EQ(afterPlaying, "1101");
    // 800 samples are five blocks of 160. The loop ends at the first short block or when playing
    // stops, and the device may have been handed more than the take holds, hence at least 800 and
    // not exactly 800.
    EXPECT_GE(m_sound.played.size(), 800u);
}

// Source and target of the save are the same file here. Copying it onto itself, or removing the
// take after the copy as for another name, would destroy the recording, so its 800 frames are
// counted afterwards.
TEST_F(RecordAudioTest, SaveAsUnderTheTakesOwnNameKeepsTheRecording)
{
    CRecordAudio dlg(SettingsAppOf(*m_app));
    dlg.m_strDirectory = m_strFolder;
    ASSERT_EQ(RunModal<CRecordAudio>(dlg,
                                     [&](CRecordAudio& d) {
                                         RecordTake(d, 800);
                                         // The take's name is known only once it has been
                                         // recorded.
                                         const QString take =
                                             QString::fromStdString(d.m_strFilename);
                                         // Armed before the click: OK opens the file dialog and
                                         // click() does not return until that dialog has been
                                         // answered.
                                         WhenFileDialogShows(ChooseName(take));
                                         Button(d, IDOK)->click();
                                     }),
              IDOK);
    EXPECT_EQ(dlg.m_strFilename, m_strFolder + "/00000000.WAV");
    EXPECT_EQ(Frames(dlg.m_strFilename), 800);
    EXPECT_TRUE(m_boxes.Shown().empty());
}

// The chosen name belongs to an existing file that is no recording, so reading 800 frames from it
// afterwards proves that its content was replaced.
TEST_F(RecordAudioTest, SaveAsReplacesTheChosenFileAndRemovesTheTake)
{
    const QString target = QString::fromStdString(m_strFolder) + "/Greeting1.wav";
    WriteFile(target, "an older greeting");
    CRecordAudio dlg(SettingsAppOf(*m_app));
    dlg.m_strDirectory = m_strFolder;
    // With Greeting1.wav already in the folder the prefix leads to Greeting2.wav as proposal,
    // which the user then overrules.
    dlg.m_nSaveAsPrefixId = IDS_GREETING_PREFIX;
    QString proposed;
    ASSERT_EQ(RunModal<CRecordAudio>(dlg,
                                     [&](CRecordAudio& d) {
                                         RecordTake(d, 800);
                                         WhenFileDialogShows(ChooseName(target, &proposed));
                                         Button(d, IDOK)->click();
                                     }),
              IDOK);
    // The prefix's first free number is proposed.
    EXPECT_EQ(QFileInfo(proposed).fileName(), "Greeting2.wav");
    EXPECT_EQ(dlg.m_strFilename, target.toStdString());
    EXPECT_EQ(Frames(dlg.m_strFilename), 800);
    // The take's own 00000000.WAV is gone: after a save under another name a single copy remains.
    EXPECT_EQ(Files(m_strFolder), QStringList{"Greeting1.wav"});
}

// Walks through a save that fails halfway: the user picks an existing file, the copy hits the size
// limit, a message is shown and the name is asked for again. The old file must be untouched at
// that moment, not just at the end, and the take must survive for another attempt.
TEST_F(RecordAudioTest, AFailedCopyLeavesTheTargetWholeAndAsksAgain)
{
    const QString target = QString::fromStdString(m_strFolder) + "/Greeting1.wav";
    // Known bytes that are no sound file, so even a partly overwritten target would compare as
    // different.
    const QByteArray older(64, 'g');
    WriteFile(target, older);
    CRecordAudio dlg(SettingsAppOf(*m_app));
    dlg.m_strDirectory = m_strFolder;
    int dialogs = 0;
    QByteArray targetAfterFailure;
    bool bEnded = true;
    std::int64_t takeFrames = 0;
    // The first name chosen meets a full disk; the user then gives up on naming.
    std::function<void(QFileDialog&)> answer = [&](QFileDialog& files) {
        // The same function answers both dialogs and tells them apart by the count.
        if (++dialogs == 1) {
            // Armed again before this dialog is accepted, because the second one opens within the
            // same click on OK.
            WhenFileDialogShows(answer);
            ChooseName(target)(files);
            return;
        }
        // Read while the second dialog is open, which is after the failed copy and before anything
        // later could restore or remove the file.
        targetAfterFailure = ReadFile(target);
        files.reject();
    };
    ASSERT_EQ(RunModal<CRecordAudio>(dlg,
                                     [&](CRecordAudio& d) {
                                         // 8000 samples of 16 bits take 16000 bytes, far beyond
                                         // the limit of 1024 set for the save.
                                         RecordTake(d, 8000);
                                         WhenFileDialogShows(answer);
                                         {
                                             // The limit spans the click on OK alone. The take is
                                             // recorded before it, so that it is complete, and the
                                             // checks afterwards run without it.
                                             kx::FileSizeLimit full(1024);
                                             Button(d, IDOK)->click();
                                         }
                                         // Giving up on a name leads back to the recording dialog
                                         // with the take still complete, so both are noted before
                                         // Cancel removes the take.
                                         bEnded = d.IsEnded();
                                         takeFrames = Frames(d.m_strFilename);
                                         Button(d, IDCANCEL)->click();
                                     }),
              IDCANCEL);
    EXPECT_FALSE(bEnded);
    EXPECT_EQ(takeFrames, 8000);
    EXPECT_EQ(dialogs, 2);
    EXPECT_EQ(m_boxes.ShownIds(), std::vector<UINT>{IDS_RA_SAVE_FAILED});
    EXPECT_EQ(targetAfterFailure, older);
    EXPECT_EQ(ReadFile(target), older);
    // Cancel took the take; nothing stray is left beside the target.
    EXPECT_EQ(Files(m_strFolder), QStringList{"Greeting1.wav"});
}

// The handset is offered when the line reports the capability and the profile does not switch it
// off. The stored device then decides the selection, with the sound card taking over where the
// handset is not offered.
TEST_F(RecordAudioTest, TheDeviceListOffersTheHandsetOnlyWhereTheLineHasOne)
{
    struct Case
    {
        DWORD caps;
        int enableHandset; // -1: not in the profile
        // 2 selects the handset if it is offered; 1 and 3 both end at the sound card.
        int storedDevice;
        QStringList entries;
        QString selected;
    };
    const QString card = "Computer microphone and speakers";
    const QString handset = "Telephone handset";
    // The first case stores 2 without the capability and falls back to the card. With the
    // capability and no profile entry 2 selects the handset, while 3 selects the card. A profile
    // value of 0 hides the handset despite the capability, and 1 offers it without selecting it.
    const Case cases[] = {
        {0, -1, 2, {card}, card},
        {QRVCAP_TELEPHONE_HANDSET, -1, 2, {card, handset}, handset},
        {QRVCAP_TELEPHONE_HANDSET, -1, 3, {card, handset}, card},
        {QRVCAP_TELEPHONE_HANDSET, 0, 2, {card}, card},
        {QRVCAP_TELEPHONE_HANDSET, 1, 1, {card, handset}, card},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.caps << " " << c.enableHandset << " " << c.storedDevice);
        // Nothing removes the profile entry between cases, so those with -1 have to stand before
        // the first one that writes it.
        if (c.enableHandset >= 0) {
            ASSERT_TRUE(
                m_app->WriteProfileInt("HardwareOptions", "EnableHandset", c.enableHandset));
        }
        // Written before the dialog is created, so that it starts from this case's value.
        ASSERT_TRUE(kxhelpSetConfigInt("", "RecordDevice", c.storedDevice));
        CapsRecordAudio dlg(SettingsAppOf(*m_app));
        dlg.m_dwCaps = c.caps;
        QStringList entries;
        QString selected;
        RunModal<CapsRecordAudio>(dlg, [&](CapsRecordAudio& d) {
            auto* combo = qobject_cast<QComboBox*>(d.GetDlgItem(IDC_RA_DEVICE));
            for (int i = 0; i < combo->count(); ++i)
                entries << combo->itemText(i);
            selected = combo->currentText();
        });
        EXPECT_EQ(entries, c.entries);
        EXPECT_EQ(selected, c.selected);
    }
    // The virtual line has no handset of its own.
    DWORD caps = 0;
    // The real line is asked here, without the override. It lacks the bit, which is why the cases
    // above supply the capability word themselves.
    ASSERT_EQ(m_app->GetKexoraLine()->GetModemCaps(&caps), 0);
    EXPECT_EQ(caps & QRVCAP_TELEPHONE_HANDSET, 0u);
}

// A known format name is selected as given. Any other text, the empty one included, ends at the
// 16-bit PCM format.
TEST_F(RecordAudioTest, TheQualityFallsBackToTheProductsThenTheSystemsDefault)
{
    struct Case
    {
        std::string given;
        QString selected;
    };
    const Case cases[] = {
        {"GSM 6.10, 8.000 kHz, Mono", "GSM 6.10, 8.000 kHz, Mono"},
        {"CCITT u-Law, 8.000 kHz, 8 Bit, Mono", "CCITT u-Law, 8.000 kHz, 8 Bit, Mono"},
        // Neither this nor the product's own "Telephone Quality" is a format name.
        {"Studio Quality", "PCM, 8.000 kHz, 16 Bit, Mono"},
        {"", "PCM, 8.000 kHz, 16 Bit, Mono"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        CRecordAudio dlg(SettingsAppOf(*m_app));
        dlg.m_strRecordQuality = c.given;
        QString selected;
        int count = 0;
        RunModal<CRecordAudio>(dlg, [&](CRecordAudio& d) {
            auto* combo = qobject_cast<QComboBox*>(d.GetDlgItem(IDC_RA_QUALITY));
            selected = combo->currentText();
            count = combo->count();
        });
        EXPECT_EQ(selected, c.selected);
        // Still four entries in each case: an unknown name falls back and is not added to the
        // list.
        EXPECT_EQ(count, 4);
    }
}

// The device is missing before the dialog opens, yet Record stays enabled and the user learns of
// it on the click. Afterwards the buttons are as before the attempt, so it can be repeated.
TEST_F(RecordAudioTest, WithoutASoundDeviceTheUserIsToldAndNoFileIsLeft)
{
    m_sound.present = false;
    CRecordAudio dlg(SettingsAppOf(*m_app));
    dlg.m_strDirectory = m_strFolder;
    std::string buttons;
    RunModal<CRecordAudio>(dlg, [&](CRecordAudio& d) {
        Button(d, IDC_RA_RECORD)->click();
        buttons = Buttons(d);
    });
    EXPECT_EQ(m_boxes.ShownIds(), std::vector<UINT>{IDS_RA_NO_SOUND_DEVICE});
    EXPECT_EQ(buttons, "0100");
    EXPECT_TRUE(Files(m_strFolder).isEmpty());
}

TEST_F(RecordAudioTest, AFolderThatCannotBeWrittenGivesAMessageAndNoFile)
{
    CRecordAudio dlg(SettingsAppOf(*m_app));
    // Neither level of this path exists.
    dlg.m_strDirectory = m_dirs.Path("missing/folder").toStdString();
    std::string buttons;
    RunModal<CRecordAudio>(dlg, [&](CRecordAudio& d) {
        Button(d, IDC_RA_RECORD)->click();
        buttons = Buttons(d);
    });
    EXPECT_EQ(m_boxes.ShownIds(), std::vector<UINT>{IDS_RA_RECORD_FAILED});
    EXPECT_EQ(buttons, "0100");
    // Checking the upper level shows that no part of the path was created on the way to the
    // failure.
    EXPECT_FALSE(QDir(m_dirs.Path("missing")).exists());
}

// The failure acts like Stop with a message: the 1200 samples heard before it form a normal take
// that can be played and accepted.
TEST_F(RecordAudioTest, ADeviceFailingMidTakeKeepsWhatItRecorded)
{
    CRecordAudio dlg(SettingsAppOf(*m_app));
    dlg.m_strDirectory = m_strFolder;
    dlg.m_bAskFileName = FALSE;
    std::string buttons;
    ASSERT_EQ(RunModal<CRecordAudio>(dlg,
                                     [&](CRecordAudio& d) {
                                         Button(d, IDC_RA_RECORD)->click();
                                         m_sound.feed(std::vector<std::int16_t>(1200, 700));
                                         kx::test::FakeSoundDevice::fail(m_sound.recording);
                                         // The message may follow the failure with a delay.
                                         // Waiting for it makes sure that the buttons are read
                                         // after the dialog has dealt with the failure.
                                         EXPECT_TRUE(
                                             waitFor([&] { return !m_boxes.Shown().empty(); }));
                                         buttons = Buttons(d);
                                         Button(d, IDOK)->click();
                                     }),
              IDOK);
    EXPECT_EQ(m_boxes.ShownIds(), std::vector<UINT>{IDS_RA_DEVICE_FAILED});
    EXPECT_EQ(buttons, "1101");
    EXPECT_EQ(Frames(dlg.m_strFilename), 1200);
}

// Not part of the suite: writes the dialog's picture for a person to look at
// (--gtest_also_run_disabled_tests, KX_SCREENSHOT_DIR naming the folder).
TEST_F(RecordAudioTest, DISABLED_SaveScreenshot)
{
    CRecordAudio dlg(SettingsAppOf(*m_app));
    QImage shot;
    // Grabbed from within the modal loop, while the dialog's window is up.
    RunModal<CRecordAudio>(dlg, [&](CRecordAudio& d) { shot = d.GetWidget()->grab().toImage(); });
    ASSERT_FALSE(shot.isNull());
    const QByteArray out = qgetenv("KX_SCREENSHOT_DIR");
    // An unset or empty variable means the current directory.
    ASSERT_TRUE(shot.save(QString::fromUtf8(out.isEmpty() ? "." : out) + "/record-audio.png"));
}
