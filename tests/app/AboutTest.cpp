// The About box and the splash window: the version and operating-system texts, the font texts of
// the text fields, and the shipped skin's splash drawn with its picture and fields; the skinned
// About window runs until a click or Escape and gives its owner back; the extended dialog lists the
// modules.
#include "app/AboutTexts.h"
#include "app/CExtendedAboutDlg.h"
#include "app/CKexApp.h"
#include "app/CSkinnedAboutWnd.h"
#include "platform/kxhelp/kxhelp.h"
#include "platform/resources/CResourceModule.h"
#include "platform/resources/CResourceModuleLocator.h"
#include "platform/win/Wait.h"
#include "platform/win/WinApi.h"
#include "platform/win/ui/InputMessages.h"
#include "resources/module/AboutIds.h"
#include "tests/support/TestIsolation.h"

#include <QDir>
#include <QListWidget>
#include <QPixmap>
#include <QTimer>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// Gives a test an initialised application in isolated directories. The order of the two members
// matters: m_dir is built before m_app and destroyed after it, so the application does not outlive
// its directories.
class AboutTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.IsReady());
        ASSERT_TRUE(m_app.InitInstance());
    }
    void TearDown() override { m_app.ExitInstance(); }

    static std::string SkinFile() { return CResourceModuleLocator::Resolve("sleekset.kxr"); }

    // Saves a picture for review to $KX_SHOTS (default "about-shots").
    static void Keep(const QImage& picture, const char* name)
    {
        // A variable that is set but empty counts as not set, so the default folder is used then
        // too.
        const QString dir = qEnvironmentVariableIsEmpty("KX_SHOTS")
                                ? QStringLiteral("about-shots")
                                : qEnvironmentVariable("KX_SHOTS");
        // The folder is made on demand. The result of the save is not checked, so a picture that
        // cannot be written does not fail a test.
        QDir().mkpath(dir);
        picture.save(dir + "/" + name + ".png");
    }

    TestIsolation m_dir;
    CKexApp m_app;
};

} // namespace

// Runs a table of comma-separated field texts through ParseTextField. A leading '~' makes a field,
// and the name keeps it. Missing parts do not make the text invalid; they leave the defaults of an
// empty face, height 0, weight 400 and charset 0.
TEST(SplashTextField, FontTextsAreReadPartByPart)
{
    struct Case
    {
        const char* text;
        bool bField;
        const char* name;
        const char* face;
        int height;
        // Comes from the fourth part: B gives 700 and L gives 300, while X, an empty part and a
        // missing part give 400.
        int weight;
        // Comes from the fifth part, so "~ReleaseNotes,Serif,9,X,161" gives 161. A part that is
        // not a number, such as the x of the seventh row, gives 0.
        int charset;
    } cases[] = {
        {"~ProductName,Arial,14,B", true, "~ProductName", "Arial", 14, 700, 0},
        {"~Other,Arial,10,L", true, "~Other", "Arial", 10, 300, 0},
        {"~ReleaseNotes,Serif,9,X,161", true, "~ReleaseNotes", "Serif", 9, 400, 161},
        {"~ProductID", true, "~ProductID", "", 0, 400, 0},          // the font's parts missing
        {"~ProductID,Sans", true, "~ProductID", "Sans", 0, 400, 0}, // height and weight missing
        {"~ProductID,Sans,big,B", true, "~ProductID", "Sans", 0, 700, 0}, // a height not a number
        {"~ProductID,Sans,12,,x", true, "~ProductID", "Sans", 12, 400, 0},
        {"Plain text", false, "", "", 0, 0, 0},
        {"", false, "", "", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto field = CSplashScreenWnd::ParseTextField(c.text);
        // Once this has passed, an empty result can only belong to a row that expects none, so the
        // skip below hides no failure.
        ASSERT_EQ(field.has_value(), c.bField);
        if (!field)
            continue;
        EXPECT_EQ(field->strName, c.name);
        EXPECT_EQ(field->strFace, c.face);
        EXPECT_EQ(field->nHeight, c.height);
        EXPECT_EQ(field->nWeight, c.weight);
        EXPECT_EQ(field->nCharset, c.charset);
    }
}

// The name is NAME and VERSION_ID joined by a space, without their quotes: 'Fedora Linux' and 40
// give "Fedora Linux 40". With no VERSION_ID the name stands alone, and with no PRETTY_NAME the
// pretty name repeats the name. Comment lines, lines without '=' and lines with an empty key are
// passed over, and an empty text gives "Linux" for both.
TEST(OsReleaseText, NameVersionAndPrettyName)
{
    struct Case
    {
        const char* text;
        const char* name;
        const char* pretty;
    } cases[] = {
        {"PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nNAME=\"Debian GNU/Linux\"\n"
         "VERSION_ID=\"12\"\n",
         "Debian GNU/Linux 12", "Debian GNU/Linux 12 (bookworm)"},
        {"# a comment\nNAME=Arch Linux\nBUILD_ID=rolling\n", "Arch Linux", "Arch Linux"},
        {"NAME='Fedora Linux'\nVERSION_ID=40\nbroken line\n=x\n", "Fedora Linux 40",
         "Fedora Linux 40"},
        {"", "Linux", "Linux"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const OsRelease release = ParseOsRelease(QString::fromUtf8(c.text));
        EXPECT_EQ(release.strName.toStdString(), c.name);
        EXPECT_EQ(release.strPrettyName.toStdString(), c.pretty);
    }
}

TEST_F(AboutTest, VersionTextsComeFromTheResourceModuleWithTheBuildsVersion)
{
    CSettings& settings = m_app.GetSettings();
    CResourceModuleStack& resources = m_app.GetResources();
    // The expected texts are joined at compile time from adjacent literals, so KX_PROJECT_VERSION
    // has to be a string literal. Format 2 carries the word "Version"; format 3 is the bare number
    // with ".0" behind it.
    EXPECT_EQ(FormatProductVersion(settings, resources, 2), "Version " KX_PROJECT_VERSION);
    EXPECT_EQ(FormatProductVersion(settings, resources, 3), KX_PROJECT_VERSION ".0");
    const std::string os = FormatOsVersion(resources);
    // Searching backwards from position 0 can match at the start alone, so this is a test for the
    // prefix.
    EXPECT_EQ(os.rfind("Linux (", 0), 0u) << os;
    const std::string osLong = FormatOsVersionLong(resources);
    EXPECT_NE(osLong.find(", kernel "), std::string::npos) << osLong;
}

TEST_F(AboutTest, SplashOfTheShippedSkinShowsItsFields)
{
    CSplashScreenWnd splash(m_app.GetResources(), SkinFile().c_str());
    splash.SetTextTemplate(1);
    ASSERT_TRUE(splash.CreateAndShow(1, nullptr, nullptr));
    EXPECT_EQ(splash.GetPictureSize(), QSize(480, 300));
    // Taken before the test sets the field texts. It is compared with the skin's picture first and
    // is then the baseline that shows where the texts were drawn.
    const QImage bare = splash.GetWidget()->grab().toImage();
    // The skin's picture inside the one-pixel frame, pel for pel as the image reader decodes it.
    auto skin = CResourceModule::Open(SkinFile());
    ASSERT_TRUE(skin);
    auto picture = skin.value()->LoadBitmap(1);
    ASSERT_TRUE(picture);
    // Both sides are brought to one pixel format, because images in different formats would not
    // compare as equal pixel for pixel.
    EXPECT_EQ(bare.copy(QRect(QPoint(1, 1), QSize(480, 300))).convertToFormat(QImage::Format_RGB32),
              picture.value().convertToFormat(QImage::Format_RGB32));

    splash.m_strProductVersion = "Version 1.0";
    splash.m_strReleaseNotes = "Telephone, answering machine, voice mail and fax.";
    // The texts are plain members, so the window is updated after they are set and before it is
    // grabbed again.
    splash.Update();
    const QImage filled = splash.GetWidget()->grab().toImage();
    Keep(filled, "splash");
    // The version field lies at (34, 182); the notes at (34, 240).
    auto differs = [&](QRect area) {
        // QRect's bottom and right are the last row and column inside the area, hence "<=". For
        // QRect(35, 183, 120, 20) the loops cover y from 183 to 202 and x from 35 to 154.
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (bare.pixel(x, y) != filled.pixel(x, y))
                    return true;
        return false;
    };
    // Field positions count from the picture, which starts at (1, 1) inside the frame, so the
    // field at (34, 182) is looked for from (35, 183).
    EXPECT_TRUE(differs(QRect(35, 183, 120, 20)));
    EXPECT_TRUE(differs(QRect(35, 241, 300, 30)));
    EXPECT_FALSE(differs(QRect(35, 10, 100, 40))); // the picture is left as it is
    EXPECT_TRUE(splash.Close(0ms));
    EXPECT_FALSE(splash.IsWindow());
}

TEST_F(AboutTest, SkinnedAboutEndsOnAClickOrEscapeAndGivesTheOwnerBack)
{
    // Each message gets a window of its own, since the first one is gone once its loop has ended.
    for (UINT message : {WM_LBUTTONUP, WM_KEYDOWN}) {
        SCOPED_TRACE(message);
        CSkinnedAboutWnd about(m_app.GetSettings(), m_app.GetResources(), SkinFile().c_str(), 1,
                               nullptr);
        about.SetTextTemplate(1);
        // Unlike in the splash test, nobody assigns this text here; it has to be there once the
        // template is set.
        EXPECT_FALSE(about.m_strProductVersion.empty());
        // DoModal does not return until the window ends, so the steps are queued beforehand and
        // run from inside its loop.
        QTimer::singleShot(0, [&] {
            ASSERT_TRUE(about.IsWindow());
            Keep(about.GetWidget()->grab().toImage(), "about");
            // The press alone does nothing; the release (or Escape) ends it.
            about.SendMessage(WM_LBUTTONDOWN, 0, 0);
            EXPECT_FALSE(about.IsDone());
            // Posted, not sent, so the message that ends the window is handled after this function
            // has returned.
            about.PostMessage(message, message == WM_KEYDOWN ? VK_ESCAPE : 0, 0);
        });
        EXPECT_TRUE(about.DoModal(nullptr));
        EXPECT_TRUE(about.IsDone());
        EXPECT_FALSE(about.IsWindow());
    }
}

// Opens the window once with the resolved path and once with the bare file name, and compares the
// two sizes.
TEST_F(AboutTest, TheSkinsModuleIsFoundByTheBareNameTheSkinGives)
{
    QSize resolved, bare;
    for (const auto& [file, size] :
         {std::pair{SkinFile(), &resolved}, std::pair{std::string("sleekset.kxr"), &bare}}) {
        CSkinnedAboutWnd about(m_app.GetSettings(), m_app.GetResources(), file.c_str(), 1, nullptr);
        // The init-capture copies the pointer, because a structured binding cannot be captured by
        // name in C++17. The size is read while the loop runs, as the window is gone after
        // DoModal.
        QTimer::singleShot(0, [&, size = size] {
            *size = about.GetWidget()->size();
            about.PostMessage(WM_KEYDOWN, VK_ESCAPE, 0);
        });
        EXPECT_TRUE(about.DoModal(nullptr));
    }
    // The skin's picture in its frame, not the empty default of 480 by 360.
    EXPECT_EQ(bare, resolved);
    // Equal sizes alone would also be found if both windows had fallen back to the default. That
    // default is 480 by 360 plus one pixel of frame on each side, which makes 482 by 362.
    EXPECT_NE(bare, QSize(482, 362));
}

TEST_F(AboutTest, ExtendedAboutListsTheInstalledModules)
{
    CExtendedAboutDlg dialog(m_app.GetSettings(), m_app.GetResources());
    ASSERT_TRUE(dialog.Create());
    EXPECT_EQ(dialog.GetDlgItemText(IDC_ABOUT_PRODUCT_NAME), "Marbek Kexora");
    EXPECT_EQ(dialog.GetDlgItemText(IDC_ABOUT_VERSION), "Version " KX_PROJECT_VERSION);
    EXPECT_EQ(dialog.GetDlgItemText(IDC_ABOUT_RELEASE_TYPE), "Release");
    EXPECT_FALSE(dialog.GetDlgItemText(IDC_ABOUT_COPYRIGHT).empty());
    auto* list = qobject_cast<QListWidget*>(dialog.GetDlgItem(IDC_ABOUT_MODULES));
    ASSERT_NE(list, nullptr);
    ASSERT_GE(list->count(), 2);
    // The count was asserted just above, so this first item exists.
    EXPECT_EQ(list->item(0)->text().toStdString(), "kexora.kxr " KX_PROJECT_VERSION ".0");
    // A module that is not installed gives no line.
    ASSERT_TRUE(kxhelpSetRegistryLocalString("\\CPI\\Sleekset Basic", "Filename",
                                             m_dir.Path("missing.kxr").toStdString()));
    // A second dialog is needed because the first filled its list before the registry value
    // changed.
    CExtendedAboutDlg again(m_app.GetSettings(), m_app.GetResources());
    ASSERT_TRUE(again.Create());
    auto* shorter = qobject_cast<QListWidget*>(again.GetDlgItem(IDC_ABOUT_MODULES));
    ASSERT_NE(shorter, nullptr);
    // Proves that the missing file is among the modules the dialog looks at. Without this the loop
    // below would also pass if the changed registry value had no effect.
    ASSERT_EQ(again.ModuleFiles().back(), m_dir.Path("missing.kxr").toStdString());
    for (int i = 0; i < shorter->count(); ++i)
        EXPECT_FALSE(shorter->item(i)->text().contains("missing")) << i;
    Keep(dialog.GetWidget()->grab().toImage(), "extended-about");
}
