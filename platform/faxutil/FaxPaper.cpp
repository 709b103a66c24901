#include "platform/faxutil/FaxPaper.h"

#include <QFile>
#include <QRegularExpression>
#include <clocale>
#include <cmath>
#include <langinfo.h>
#include <locale.h>

namespace kx {

namespace {

constexpr qreal kLetterHeightIn = 11.0;
constexpr qreal kA4HeightIn = 297 / 25.4;
constexpr qreal kA4WidthPt = 210 / 25.4 * 72;
constexpr qreal kA4HeightPt = 297 / 25.4 * 72;
// Programs round A4 to whole points (595 x 842) or a little more.
constexpr qreal kTolerancePt = 2;

FaxPaper PaperOfName(const QString& name)
{
    return name.trimmed().compare(QLatin1String("a4"), Qt::CaseInsensitive) == 0 ? FaxPaper::A4
                                                                                 : FaxPaper::Letter;
}

// The locale that decides the paper, as the C library picks it from the environment.
QByteArray PaperLocaleName()
{
    for (const char* variable : {"LC_ALL", "LC_PAPER", "LANG"}) {
        QByteArray value = qgetenv(variable);
        if (!value.isEmpty())
            return value;
    }
    return {};
}

bool IsNeutralLocale(const QByteArray& name)
{
    static const QRegularExpression neutral(QStringLiteral("^(C|POSIX)([.@].*)?$"));
    return neutral.match(QString::fromLatin1(name)).hasMatch();
}

// The paper height in millimetres of the locale, or 0 where the locale is not installed.
unsigned int LocalePaperHeightMm(const QByteArray& name)
{
    locale_t locale = newlocale(LC_PAPER_MASK, name.constData(), static_cast<locale_t>(nullptr));
    if (locale == static_cast<locale_t>(nullptr))
        return 0;
    // The C library hands the number in the place of the string.
    union {
        const char* string;
        unsigned int word;
    } height{};
    height.string = nl_langinfo_l(_NL_PAPER_HEIGHT, locale);
    const unsigned int mm = height.word;
    freelocale(locale);
    return mm;
}

// The first word of the first line of /etc/papersize that is not a comment.
QString MachinePaperName()
{
    QFile file(QStringLiteral("/etc/papersize"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine(256)).trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        return line.section(QRegularExpression(QStringLiteral("\\s+")), 0, 0);
    }
    return {};
}

bool Near(qreal a, qreal b)
{
    return std::abs(a - b) <= kTolerancePt;
}

} // namespace

FaxPaper UserPaper()
{
    if (!qEnvironmentVariableIsEmpty("PAPERSIZE"))
        return PaperOfName(qEnvironmentVariable("PAPERSIZE"));
    const QByteArray locale = PaperLocaleName();
    if (!locale.isEmpty() && !IsNeutralLocale(locale)) {
        if (const unsigned int mm = LocalePaperHeightMm(locale); mm != 0)
            return mm == 297 ? FaxPaper::A4 : FaxPaper::Letter;
    }
    return PaperOfName(MachinePaperName());
}

FaxPaper PaperOfPage(const QSizeF& pagePt)
{
    const qreal shorter = std::min(pagePt.width(), pagePt.height());
    const qreal longer = std::max(pagePt.width(), pagePt.height());
    return Near(shorter, kA4WidthPt) && Near(longer, kA4HeightPt) ? FaxPaper::A4 : FaxPaper::Letter;
}

QString PaperName(FaxPaper paper)
{
    return paper == FaxPaper::A4 ? QStringLiteral("a4") : QStringLiteral("letter");
}

QSizeF PaperSizePt(FaxPaper paper)
{
    const qreal heightIn = paper == FaxPaper::A4 ? kA4HeightIn : kLetterHeightIn;
    return {CFaxImage::kWidth * 72.0 / CFaxImage::kDpiX, heightIn * 72.0};
}

int PaperLines(FaxPaper paper, FaxResolution resolution)
{
    const qreal heightIn = paper == FaxPaper::A4 ? kA4HeightIn : kLetterHeightIn;
    return static_cast<int>(std::lround(heightIn * CFaxImage::LinesPerInch(resolution)));
}

} // namespace kx
