/*
 * Checks the library's services around the program: installed phone skins, printer choice,
 * recording and disk defaults, prompt and cover page files, text formatting and strings from a
 * resource module. Skins are described in the machine hive while the chosen name lies in the user
 * hive, so the skin tests change both and watch how the answer follows. Two of them count commits
 * in the hive's write-ahead log to show how much an install writes. Tests that change the
 * environment, the locale or the loaded module put them back at the end, because that state
 * outlives a test.
 */
#include "KxHelpFixture.h"
#include "platform/resources/CResourceModule.h"
#include "platform/resources/CResourceModuleWriter.h"

#include <QDir>
#include <QFile>
#include <QLocale>

namespace {

// Describes a skin under the product's CPI key in the machine hive. The splash name is derived
// from the module, so "/skins/basic.rcc" gets "/skins/basic.rcc.png", and tests can tell whose
// values they read.
void installSkin(const std::string& strName, const std::string& strModule, DWORD dwAnswers)
{
    const std::string strSubkey = "\\CPI\\" + strName;
    ASSERT_TRUE(kxhelpSetRegistryLocalString(strSubkey, "Filename", strModule));
    ASSERT_TRUE(kxhelpSetRegistryLocalString(strSubkey, "SplashBitmap", strModule + ".png"));
    auto pMachine = kx::CRegistry::open(kx::Hive::Machine);
    ASSERT_TRUE(pMachine.ok());
    // This connection starts at the root of the hive, so the product key has to be put in front;
    // the calls above add it themselves.
    ASSERT_TRUE(pMachine.value()
                    ->setDWord(kxhelpGetProductKey() + strSubkey, "AnswersCalls", dwAnswers)
                    .ok());
}

TEST_F(KxHelpTest, TheCurrentSkinIsAnInstalledOne)
{
    // With no skin installed there is neither a current name nor anything to tell about it.
    EXPECT_EQ(kxhelpGetCurrentCpiName(), std::nullopt);
    EXPECT_EQ(kxhelpGetCurrentCpiInfo(CPIINFO_MODULE), std::nullopt);
    installSkin("Sleekset Advanced", "/skins/advanced.rcc", 1);
    installSkin("Sleekset Basic", "/skins/basic.rcc", 0);
    // Until one is chosen, the first installed skin.
    EXPECT_EQ(kxhelpGetCurrentCpiName(), "Sleekset Advanced");
    // Answers come back as text, even for a value stored as a DWORD.
    EXPECT_EQ(kxhelpGetCurrentCpiInfo(CPIINFO_ANSWERS_CALLS), "1");

    ASSERT_TRUE(kxhelpSetCurrentCpiName("sleekset basic"));
    // The choice was made in lower case, but the name comes back as it was installed.
    EXPECT_EQ(kxhelpGetCurrentCpiName(), "Sleekset Basic");
    EXPECT_EQ(kxhelpGetCurrentCpiInfo(CPIINFO_MODULE), "/skins/basic.rcc");
    EXPECT_EQ(kxhelpGetCurrentCpiInfo(CPIINFO_SPLASH), "/skins/basic.rcc.png");
    EXPECT_EQ(kxhelpGetCurrentCpiInfo(CPIINFO_ANSWERS_CALLS), "0");
    EXPECT_EQ(kxhelpGetCurrentCpiInfo(1), std::nullopt);

    EXPECT_FALSE(kxhelpSetCurrentCpiName("Not Installed"));
    EXPECT_FALSE(kxhelpSetCurrentCpiName(""));
    // A refused choice leaves the earlier one in force.
    EXPECT_EQ(kxhelpGetCurrentCpiName(), "Sleekset Basic");
}

// The name is read once while the hives stay as they are; a choice or an uninstall written
// through another connection shows at once.
TEST_F(KxHelpTest, TheCurrentSkinFollowsChangesWrittenElsewhere)
{
    installSkin("Sleekset Advanced", "/skins/advanced.rcc", 1);
    installSkin("Sleekset Basic", "/skins/basic.rcc", 0);
    EXPECT_EQ(kxhelpGetCurrentCpiName(), "Sleekset Advanced");
    auto pUser = kx::CRegistry::open(kx::Hive::User);
    ASSERT_TRUE(pUser.ok());
    // Writing "Current" directly goes past the library's own setter, so a remembered name has to
    // be noticed as out of date.
    ASSERT_TRUE(pUser.value()
                    ->setString(kxhelpGetProductKey() + "\\CPI", "Current", "Sleekset Basic")
                    .ok());
    EXPECT_EQ(kxhelpGetCurrentCpiName(), "Sleekset Basic");
    EXPECT_EQ(kxhelpGetCurrentCpiInfo(CPIINFO_MODULE), "/skins/basic.rcc");
    // The user hive still names "Sleekset Basic" after this, but a choice that is no longer
    // installed does not count, and the first installed skin takes over.
    ASSERT_TRUE(machine()->deleteKey(kxhelpGetProductKey() + "\\CPI\\Sleekset Basic").ok());
    EXPECT_EQ(kxhelpGetCurrentCpiName(), "Sleekset Advanced");
}

TEST_F(KxHelpTest, DefaultSkinIsInstalledUnderBothNamesKeepingAnInstalledOne)
{
    installSkin("Sleekset Basic", "/skins/basic.rcc", 0);
    ASSERT_TRUE(kxhelpInstallDefaultSkins());
    ASSERT_TRUE(kxhelpSetCurrentCpiName("Sleekset Advanced"));
    // Only the missing skin was added; "Sleekset Basic" keeps its own module, as checked below.
    EXPECT_EQ(kxhelpGetCurrentCpiInfo(CPIINFO_MODULE), "sleekset.kxr");
    EXPECT_EQ(kxhelpGetCurrentCpiInfo(CPIINFO_ANSWERS_CALLS), "1");
    ASSERT_TRUE(kxhelpSetCurrentCpiName("Sleekset Basic"));
    EXPECT_EQ(kxhelpGetCurrentCpiInfo(CPIINFO_MODULE), "/skins/basic.rcc");

    // A basic phone installed with the advanced phone's module, as earlier versions did, gets its
    // own module; its other values stay.
    installSkin("Sleekset Basic", "sleekset.kxr", 0);
    ASSERT_TRUE(kxhelpInstallDefaultSkins());
    EXPECT_EQ(kxhelpGetCurrentCpiInfo(CPIINFO_MODULE), "sleekset-basic.kxr");
    // The splash still has the name derived from the old module, so the repair touched the module
    // alone.
    EXPECT_EQ(kxhelpGetCurrentCpiInfo(CPIINFO_SPLASH), "sleekset.kxr.png");
}

// The commits in a hive's write-ahead log: frames whose header records the database size.
int walCommits(const QString& strHive)
{
    QFile wal(strHive + QStringLiteral("-wal"));
    // A hive without a log has had no commits written to one, so 0 is the right count.
    if (!wal.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray data = wal.readAll();
    // Numbers in the log's headers are stored with the highest byte first: 00 00 10 00 is 4096.
    // Going through quint8 keeps bytes above 127 from turning negative before they are widened.
    auto word = [&](qsizetype offset) {
        return static_cast<quint32>(static_cast<quint8>(data[offset])) << 24 |
               static_cast<quint32>(static_cast<quint8>(data[offset + 1])) << 16 |
               static_cast<quint32>(static_cast<quint8>(data[offset + 2])) << 8 |
               static_cast<quint32>(static_cast<quint8>(data[offset + 3]));
    };
    constexpr qsizetype kWalHeader = 32, kFrameHeader = 24;
    if (data.size() < kWalHeader)
        return 0;
    const qsizetype pageSize = word(8);
    int nCommits = 0;
    // Only whole frames are counted; a partial one at the end stops the loop. With pages of 4096
    // bytes the frames start at 32, 4152, 8272 and so on.
    for (qsizetype at = kWalHeader; at + kFrameHeader + pageSize <= data.size();
         at += kFrameHeader + pageSize)
        nCommits += word(at + 4) != 0 ? 1 : 0;
    return nCommits;
}

TEST_F(KxHelpTest, DefaultSkinsOnAFreshHiveAreWrittenInOneCommit)
{
    const QString strHive = QString::fromStdString(kx::CRegistry::hiveFilePath(kx::Hive::Machine));
    // This read makes the hive come into being first, so the install below has to write to a file
    // already in place. The next test takes the other way.
    ASSERT_EQ(kxhelpGetRegistryLocalString("", "Nothing"), std::nullopt);
    // The hive was made whole before it took its name, with no commit in its log.
    const int nBefore = walCommits(strHive);
    ASSERT_TRUE(kxhelpInstallDefaultSkins());
    // Both skins with their fonts go in together: a commit for each value would raise the count by
    // far more than one.
    EXPECT_EQ(walCommits(strHive), nBefore + 1);
    ASSERT_TRUE(kxhelpSetCurrentCpiName("Sleekset Basic"));
    EXPECT_EQ(kxhelpGetCurrentCpiInfo(CPIINFO_MODULE), "sleekset-basic.kxr");
    EXPECT_EQ(kxhelpGetCurrentCpiInfo(CPIINFO_ANSWERS_CALLS), "0");
    // The whole list is compared, so a missing, extra or reordered name fails.
    EXPECT_EQ(
        machine()->valueNames(kxhelpGetProductKey() + "\\CPI\\Sleekset Advanced\\Fonts").value(),
        (std::vector<std::string>{"4001", "4002", "4003", "4036", "4050", "4092", "4093"}));
    // A second start finds them and writes nothing.
    ASSERT_TRUE(kxhelpInstallDefaultSkins());
    EXPECT_EQ(walCommits(strHive), nBefore + 1);
}

TEST_F(KxHelpTest, AFirstStartMakesTheMachineHiveWithItsSkinsBeforeItTakesItsName)
{
    const QString strHive = QString::fromStdString(kx::CRegistry::hiveFilePath(kx::Hive::Machine));
    // Nothing may open the machine hive before the install, or it would exist without skins and
    // the install would add a commit.
    ASSERT_FALSE(QFile::exists(strHive));
    ASSERT_TRUE(kxhelpInstallDefaultSkins());
    // Made whole aside with its tables and skins: no commit in the log of the file in place.
    EXPECT_EQ(walCommits(strHive), 0);
    ASSERT_TRUE(kxhelpSetCurrentCpiName("Sleekset Advanced"));
    EXPECT_EQ(kxhelpGetCurrentCpiInfo(CPIINFO_MODULE), "sleekset.kxr");
    EXPECT_EQ(kxhelpGetCurrentCpiInfo(CPIINFO_ANSWERS_CALLS), "1");
    EXPECT_EQ(machine()
                  ->valueNames(kxhelpGetProductKey() + "\\CPI\\Sleekset Basic\\Fonts")
                  .value()
                  .size(),
              7u);
    // Another connection opening the hive finds its tables and writes nothing.
    EXPECT_EQ(walCommits(strHive), 0);
}

TEST_F(KxHelpTest, TheChosenPrinterComesBeforeTheSystemDefault)
{
    // A stand-in for CUPS' lpstat on the search path.
    const QString strBin = m_dir.Path(QStringLiteral("bin"));
    ASSERT_TRUE(QDir().mkpath(strBin));
    QFile lpstat(strBin + QStringLiteral("/lpstat"));
    ASSERT_TRUE(lpstat.open(QIODevice::WriteOnly));
    // The text copies lpstat's wording, in which the printer's name follows the colon.
    lpstat.write("#!/bin/sh\necho 'system default destination: Office_Laser'\n");
    lpstat.close();
    // Without the execute permission the script could not be started as a program.
    lpstat.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // PATH belongs to the whole process, so it is kept here and restored at the end for later
    // tests.
    const QByteArray oldPath = qgetenv("PATH");

    // The search path holds nothing but the script's directory, so a real lpstat on the machine
    // cannot answer instead.
    qputenv("PATH", strBin.toUtf8());
    EXPECT_EQ(kxhelpGetDefaultPrinter(), "Office_Laser");
    ASSERT_TRUE(kxhelpSetDefaultPrinter("Kexora Fax"));
    EXPECT_EQ(kxhelpGetDefaultPrinter(), "Kexora Fax");
    // An empty name takes the choice back. With no lpstat to be found either, the answer is an
    // empty name.
    ASSERT_TRUE(kxhelpSetDefaultPrinter(""));
    qputenv("PATH", m_dir.Path(QStringLiteral("empty")).toUtf8());
    EXPECT_EQ(kxhelpGetDefaultPrinter(), "");
    qputenv("PATH", oldPath);
}

TEST_F(KxHelpTest, RecordQualityDiskLevelAndToolTipsHaveDefaults)
{
    // Until the user has stored a quality, the program's own one is the default.
    EXPECT_EQ(kxhelpGetDefaultRecordQuality(), kxhelpGetKexoraRecordQuality());
    ASSERT_TRUE(kxhelpSetRegistryUserString("", "DefaultRecordQuality", "CD Quality"));
    EXPECT_EQ(kxhelpGetDefaultRecordQuality(), "CD Quality");

    DWORD dwLevel = 0;
    ASSERT_TRUE(kxhelpGetDiskSpaceWarningLevel(dwLevel));
    // The default level is 10 times 1,048,576, that is 10,485,760 bytes.
    EXPECT_EQ(dwLevel, 10u << 20);
    // Zero is a level like others and must not be mistaken for a missing value, which would bring
    // back the default.
    ASSERT_TRUE(kxhelpSetDiskSpaceWarningLevel(0));
    ASSERT_TRUE(kxhelpGetDiskSpaceWarningLevel(dwLevel));
    EXPECT_EQ(dwLevel, 0u);
    EXPECT_FALSE(kxhelpIsDiskFull());

    // Tool tips are on while nothing is stored; a 0 in the current configuration turns them off.
    EXPECT_TRUE(kxhelpAreToolTipsEnabled());
    ASSERT_TRUE(kxhelpSetConfigInt("", "ToolTips", 0));
    EXPECT_FALSE(kxhelpAreToolTipsEnabled());
}

TEST_F(KxHelpTest, PromptFilesAreNumberedInThePromptDirectory)
{
    qputenv("KEXORA_PROMPT_DIR", m_dir.Path(QStringLiteral("prompts/")).toUtf8());
    // The number is padded with zeros to four digits, and the slash already ending the directory
    // is not doubled.
    EXPECT_EQ(kxhelpGetPromptFilename(375),
              m_dir.Path(QStringLiteral("prompts/0375.wav")).toStdString());
    EXPECT_EQ(kxhelpGetPromptFilename(3),
              m_dir.Path(QStringLiteral("prompts/0003.wav")).toStdString());
    qunsetenv("KEXORA_PROMPT_DIR");
}

TEST_F(KxHelpTest, DefaultCoverPagesAreTheShippedOnesUntilAFolderIsSet)
{
    const QDir shipped(QString::fromStdString(kxhelpGetDefaultCoverPageDir()));
    EXPECT_TRUE(shipped.exists("Default Cover Page.kxp")) << shipped.path().toStdString();
    EXPECT_TRUE(shipped.exists("FaxBack Cover Page.kxp"));
    // The stored folder is returned as written; the test does not create it.
    ASSERT_TRUE(kxhelpSetRegistryLocalString("", "DefaultCoverPageDir", "/srv/covers"));
    EXPECT_EQ(kxhelpGetDefaultCoverPageDir(), "/srv/covers");
}

TEST(KxHelpFormat, NamesDatesAndTimeSpans)
{
    EXPECT_EQ(kxhelpGetFormattedName(1, "Ada", "Lovelace"), "Ada Lovelace");
    // With one part missing, the space between the names goes too.
    EXPECT_EQ(kxhelpGetFormattedName(1, "", "Lovelace"), "Lovelace");
    EXPECT_EQ(kxhelpGetFormattedName(1, "Ada", ""), "Ada");

    // The order of day and month follows the default locale, so it is fixed here and set back to
    // the system's below.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    SYSTEMTIME time;
    time.wYear = 2024;
    time.wMonth = 2;
    time.wDay = 29;
    time.wHour = 13;
    time.wMinute = 5;
    time.wSecond = 9;
    EXPECT_EQ(kxhelpGetFormattedDateTime(3, time, 2, 2), "29/02/2024 13:05");
    // Only the first eight characters, hours to seconds, are compared; what the locale adds after
    // them is left open.
    EXPECT_EQ(kxhelpGetFormattedDateTime(2, time, 2, 1).substr(0, 8), "13:05:09");
    // 29 February exists in 2024 but the 30th does not, and an impossible date gives an empty
    // text.
    time.wDay = 30;
    EXPECT_EQ(kxhelpGetFormattedDateTime(3, time, 2, 2), "");
    QLocale::setDefault(QLocale::system());

    // Hours are left out when zero and are not padded, while minutes and seconds have two digits.
    EXPECT_EQ(kxhelpGetFormattedTimeSpan(0, 4, 7), "04:07");
    EXPECT_EQ(kxhelpGetFormattedTimeSpan(2, 0, 59), "2:00:59");
    // Sixty minutes are refused, not carried over into an hour.
    EXPECT_EQ(kxhelpGetFormattedTimeSpan(0, 60, 0), std::nullopt);
    EXPECT_EQ(kxhelpGetFormattedTimeSpan(-1, 0, 0), std::nullopt);
}

} // namespace

TEST_F(KxHelpTest, TheLibrarysTextsComeFromTheModuleItWasHandedAtItsBases)
{
    EXPECT_EQ(kxhelpLoadKxhelpString(KXHELP_STRING_NO_NUMBER), std::nullopt); // no module yet
    CResourceModuleWriter writer;
    // A string's number in the module is its block's base plus its place in the block. 950 and
    // 2000 are the same text's place 0 under two bases, and 916 is place 16 from base 900.
    ASSERT_TRUE(writer.Add(RT_STRING, 950, "(no number)"));
    ASSERT_TRUE(writer.Add(RT_STRING, 916, "0"));
    ASSERT_TRUE(writer.Add(RT_STRING, 2000, "moved"));
    auto module = CResourceModule::FromData(writer.Build(), "texts");
    ASSERT_TRUE(module.ok());
    ASSERT_TRUE(kxhelpSetIntlResourceBase(900));
    ASSERT_TRUE(kxhelpSetKxhelpResourceBase(950));
    ASSERT_TRUE(kxhelpLoadKexoraResources(module.value()));
    EXPECT_EQ(kxhelpLoadKxhelpString(KXHELP_STRING_NO_NUMBER), "(no number)");
    EXPECT_EQ(kxhelpLoadIntlString(16), "0");
    // Place 15 would be number 915, which the module does not hold.
    EXPECT_EQ(kxhelpLoadIntlString(15), std::nullopt);
    // A module that keeps a block elsewhere is read from its own base.
    ASSERT_TRUE(kxhelpSetKxhelpResourceBase(2000));
    EXPECT_EQ(kxhelpLoadKxhelpString(KXHELP_STRING_NO_NUMBER), "moved");
    // The library keeps its bases and module between calls, so both are put back; handing over a
    // null module takes the texts away again.
    ASSERT_TRUE(kxhelpSetKxhelpResourceBase(950));
    ASSERT_TRUE(kxhelpLoadKexoraResources(nullptr));
    EXPECT_EQ(kxhelpLoadKxhelpString(KXHELP_STRING_NO_NUMBER), std::nullopt);
}
