// The paper of fax pages: the user's paper from the environment (PAPERSIZE first, then the
// locale's paper), and A4 told from any other page size.
#include "platform/faxutil/FaxPaper.h"

#include "tests/support/EnvGuard.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kx;

TEST(FaxPaper, PagesAreLetterOrA4Long)
{
    const struct
    {
        FaxPaper paper;
        FaxResolution resolution;
        int lines;
    } cases[] = {
        {FaxPaper::Letter, FaxResolution::Fine, 2156},
        {FaxPaper::Letter, FaxResolution::Normal, 1078},
        {FaxPaper::A4, FaxResolution::Fine, 2292},
        {FaxPaper::A4, FaxResolution::Normal, 1146},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        EXPECT_EQ(PaperLines(c.paper, c.resolution), c.lines);
    }
}

TEST(FaxPaper, APageIsA4OnlyWhenItHasA4sSize)
{
    const struct
    {
        QSizeF pagePt;
        FaxPaper paper;
    } cases[] = {
        {{595, 842}, FaxPaper::A4},     {{595.276, 841.89}, FaxPaper::A4},
        {{842, 595}, FaxPaper::A4},                                      // landscape
        {{612, 792}, FaxPaper::Letter}, {{612, 1008}, FaxPaper::Letter}, // Legal
        {{420, 595}, FaxPaper::Letter},                                  // A5
        {{600, 842}, FaxPaper::Letter}, {{0, 0}, FaxPaper::Letter},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pagePt.width() << "x" << c.pagePt.height());
        EXPECT_EQ(PaperOfPage(c.pagePt), c.paper);
    }
}

TEST(FaxPaper, PapersizeNamesTheUsersPaperBeforeTheLocale)
{
    EnvGuard all("LC_ALL", "C");
    const struct
    {
        QByteArray papersize;
        FaxPaper paper;
    } cases[] = {
        {"a4", FaxPaper::A4},
        {"A4\n", FaxPaper::A4},
        {"letter", FaxPaper::Letter},
        {"legal", FaxPaper::Letter},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.papersize.toStdString());
        EnvGuard papersize("PAPERSIZE", c.papersize);
        EXPECT_EQ(UserPaper(), c.paper);
    }
}

// The locale's paper (A4 in Britain, Letter in the United States) decides where PAPERSIZE is not
// set, whatever the machine's paper file says; the locales are compiled for the test.
TEST(FaxPaper, TheLocalesPaperDecidesWithoutPapersize)
{
    const QString localedef = QStandardPaths::findExecutable("localedef");
    if (localedef.isEmpty() || !QFile::exists("/usr/share/i18n/locales/en_GB"))
        GTEST_SKIP() << "localedef or the locale sources are not installed";
    QTemporaryDir locales;
    const struct
    {
        const char* name;
        FaxPaper paper;
    } cases[] = {{"en_GB", FaxPaper::A4}, {"en_US", FaxPaper::Letter}};
    for (const auto& c : cases) {
        ASSERT_EQ(QProcess::execute(localedef, {"-i", c.name, "-f", "UTF-8",
                                                locales.filePath(QString(c.name) + ".UTF-8")}),
                  0);
    }
    EnvGuard path("LOCPATH", QFile::encodeName(locales.path()));
    EnvGuard papersize("PAPERSIZE", QByteArray());
    EnvGuard all("LC_ALL", QByteArray());
    EnvGuard lang("LANG", "C.UTF-8");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray locale = QByteArray(c.name) + ".UTF-8";
        {
            EnvGuard paper("LC_PAPER", locale);
            EXPECT_EQ(UserPaper(), c.paper);
        }
        {
            // LC_ALL comes before LC_PAPER, as in the C library.
            EnvGuard paper("LC_PAPER", "C.UTF-8");
            EnvGuard every("LC_ALL", locale);
            EXPECT_EQ(UserPaper(), c.paper);
        }
        // PAPERSIZE still comes first.
        EnvGuard paper("LC_PAPER", locale);
        EnvGuard named("PAPERSIZE", c.paper == FaxPaper::A4 ? "letter" : "a4");
        EXPECT_NE(UserPaper(), c.paper);
    }
}
