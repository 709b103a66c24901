/*
 * Reads a JSON cover-page template into a list of text, line and rectangle items and paints them
 * in points. Load checks the file and clamps the sizes, so Paint can use the items as they are.
 * Render and DrawThumbnail both go through Paint: each first sets the painter's scale from points
 * to its own target, then passes either the message's data or null. Paint sends the texts through
 * FillFields, which puts in the values or, for null, the field names.
 */
#include "platform/faxutil/CCoverPage.h"

#include "platform/faxutil/CFaxPageRenderer.h"
#include "platform/faxutil/FaxPaper.h"
#include "platform/resources/CShippedFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace kx {

namespace {

constexpr qint64 kMaxTemplateBytes = 1024 * 1024;
constexpr qsizetype kMaxItems = 1000;

// The position of a name is its index into COVERPAGE_DATA::fields, so this order must match that
// record's. Templates contain these names literally, so changing one leaves its braces unfilled in
// existing templates.
const char* const kFieldNames[COVERPAGE_DATA::FieldCount] = {"RecipientName",
                                                             "RecipientTitle",
                                                             "RecipientCompany",
                                                             "RecipientFaxNumber",
                                                             "RecipientVoiceNumber",
                                                             "RecipientAddress",
                                                             "RecipientCity",
                                                             "RecipientState",
                                                             "RecipientZip",
                                                             "RecipientCountry",
                                                             "RecipientList",
                                                             "CopyList",
                                                             "SenderName",
                                                             "SenderTitle",
                                                             "SenderCompany",
                                                             "SenderFaxNumber",
                                                             "SenderVoiceNumber",
                                                             "SenderAddress",
                                                             "SenderEmail",
                                                             "Date",
                                                             "Time",
                                                             "Subject",
                                                             "Note",
                                                             "PageCount",
                                                             "Reserved1",
                                                             "Reserved2"};

// Takes x, y, width and height: [72, 90, 200, 40] spans 72 to 272 across and 90 to 130 down.
// Missing or non-numeric elements read as 0.
QRectF RectOf(const QJsonValue& value)
{
    QJsonArray a = value.toArray();
    return QRectF(a.at(0).toDouble(), a.at(1).toDouble(), a.at(2).toDouble(), a.at(3).toDouble());
}

QPointF PointOf(const QJsonValue& value)
{
    QJsonArray a = value.toArray();
    return QPointF(a.at(0).toDouble(), a.at(1).toDouble());
}

Qt::Alignment AlignmentOf(const QString& name)
{
    if (name == "center")
        return Qt::AlignHCenter;
    if (name == "right")
        return Qt::AlignRight;
    // Any other name, a missing one included, aligns left.
    return Qt::AlignLeft;
}

} // namespace

const char* CCoverPage::FieldName(int field)
{
    return field >= 0 && field < COVERPAGE_DATA::FieldCount ? kFieldNames[field] : "";
}

// Fails as a whole for an unreadable file, bad JSON, a wrong marker or too many items, while a
// single item of unknown type is only skipped.
Result<CCoverPage, CoverPageError> CCoverPage::Load(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(CoverPageError::CannotRead);
    // Tested before readAll, so that an oversized file is never loaded into memory.
    if (file.size() > kMaxTemplateBytes)
        return fail(CoverPageError::NotCoverPage);
    QJsonParseError error{};
    QJsonDocument json = QJsonDocument::fromJson(file.readAll(), &error);
    // After a parse error this is just an empty object, so it can be taken before the error is
    // tested.
    QJsonObject root = json.object();
    if (error.error != QJsonParseError::NoError || root.value("kexoraCoverPage").toInt() != 1 ||
        !root.value("items").isArray())
        return fail(CoverPageError::NotCoverPage);

    CCoverPage page;
    // Without a name in the template the file name serves, less its last suffix: "urgent.v2.kxp"
    // gives "urgent.v2".
    page.m_strName = root.value("name").toString(QFileInfo(path).completeBaseName());
    const QJsonArray items = root.value("items").toArray();
    if (items.size() > kMaxItems)
        return fail(CoverPageError::NotCoverPage);
    for (const QJsonValue& value : items) {
        QJsonObject o = value.toObject();
        Item item;
        const QString type = o.value("type").toString();
        // A missing width becomes 1 and a width of 0 becomes 0.25. Qt draws a pen of width 0 one
        // pixel wide at any scale, which would not follow the page.
        item.width = std::clamp(o.value("width").toDouble(1), 0.25, 20.0);
        if (type == "text") {
            item.kind = Item::Kind::Text;
            item.rect = RectOf(o.value("rect"));
            item.font = QFont(o.value("font").toString("Sans Serif"));
            // Sizes are in points, the unit of the page: as pixels of the painter they stay
            // the same on a fax page and in a thumbnail on any screen.
            item.font.setPixelSize(qRound(std::clamp(o.value("size").toDouble(12), 4.0, 144.0)));
            item.font.setBold(o.value("bold").toBool());
            item.font.setItalic(o.value("italic").toBool());
            item.align = AlignmentOf(o.value("align").toString());
            item.text = o.value("text").toString();
        } else if (type == "line") {
            item.kind = Item::Kind::Line;
            item.line = QLineF(PointOf(o.value("from")), PointOf(o.value("to")));
        } else if (type == "rect") {
            item.kind = Item::Kind::Rect;
            item.rect = RectOf(o.value("rect"));
            item.fill = o.value("fill").toBool();
        } else {
            continue; // items of later versions are left out
        }
        page.m_items.push_back(std::move(item));
    }
    return page;
}

bool CCoverPage::IsCoverPageFile(const QString& path)
{
    return Load(path).ok();
}

QString CCoverPage::DefaultDirectory()
{
    const QString dir = QString::fromStdString(CShippedFiles::Path("coverpages"));
    return QFileInfo(dir).isDir() ? dir : QString();
}

// Copies the text piece by piece, replacing each known field. Values go straight into the result
// and are not searched again, so braces inside a value stay as they are. With null data "To:
// {RecipientName}" becomes "To: <RecipientName>".
QString CCoverPage::FillFields(const QString& text, const COVERPAGE_DATA* data)
{
    static const QRegularExpression field(QStringLiteral("\\{([A-Za-z0-9]+)\\}"));
    QString result;
    qsizetype last = 0;
    for (auto it = field.globalMatch(text); it.hasNext();) {
        QRegularExpressionMatch match = it.next();
        // Adds the plain text between the previous match and this one. In "To: {SenderName}!" the
        // match runs from 4 to 16: "To: " is copied here, last becomes 16, and the "!" is added
        // after the loop.
        result += text.mid(last, match.capturedStart() - last);
        last = match.capturedEnd();
        int index = -1;
        for (int i = 0; i < COVERPAGE_DATA::FieldCount; ++i) {
            if (match.captured(1) == QLatin1String(kFieldNames[i]))
                index = i;
        }
        // The unknown name is handled first because index is still -1 then and must not reach
        // data->fields.
        if (index < 0)
            result += match.captured(0);
        else if (data != nullptr)
            result += QString::fromStdString(data->fields[index]);
        else
            result += '<' + match.captured(1) + '>';
    }
    result += text.mid(last);
    return result;
}

// Expects a painter already scaled so that one unit is one point. It changes the pen, font, brush
// and render hint without restoring them, which is left to the caller.
void CCoverPage::Paint(QPainter& painter, const COVERPAGE_DATA* data) const
{
    painter.setRenderHint(QPainter::Antialiasing);
    for (const Item& item : m_items) {
        QPen pen(Qt::black, item.width);
        painter.setPen(pen);
        switch (item.kind) {
        case Item::Kind::Text:
            painter.setFont(item.font);
            // Text wraps at the width of its rectangle and starts at the top; the item's alignment
            // only sets the horizontal placement.
            painter.drawText(item.rect,
                             static_cast<int>(item.align | Qt::AlignTop) | Qt::TextWordWrap,
                             FillFields(item.text, data));
            break;
        case Item::Kind::Line:
            painter.drawLine(item.line);
            break;
        case Item::Kind::Rect:
            painter.setBrush(item.fill ? QBrush(Qt::black) : QBrush(Qt::NoBrush));
            painter.drawRect(item.rect);
            painter.setBrush(Qt::NoBrush);
            break;
        }
    }
}

QImage CCoverPage::Render(const COVERPAGE_DATA& data, FaxResolution resolution) const
{
    QImage canvas = CFaxPageRenderer::Canvas(resolution, FaxPaper::Letter);
    {
        // The inner block ends the painter before ToPage reads the canvas, since an image should
        // not be used elsewhere while a painter is active on it.
        QPainter painter(&canvas);
        CFaxPageRenderer::ScalePainter(painter, resolution);
        Paint(painter, &data);
    }
    return CFaxImage::ToPage(canvas, resolution, false);
}

void CCoverPage::DrawThumbnail(QPainter& painter, const QRectF& target) const
{
    QSizeF page = PaperSizePt(FaxPaper::Letter);
    // The largest size of the page's shape that fits. For a page of 612 by 792 and a target of 306
    // by 500 this is 306 by 396, which leaves 52 above and below and gives a scale of 0.5.
    QSizeF size = page.scaled(target.size(), Qt::KeepAspectRatio);
    QRectF paper(target.topLeft() + QPointF((target.width() - size.width()) / 2,
                                            (target.height() - size.height()) / 2),
                 size);
    painter.save();
    painter.fillRect(paper, Qt::white);
    // A pen of width 0 stays one pixel wide whatever the painter's scale.
    painter.setPen(QPen(Qt::gray, 0));
    painter.drawRect(paper);
    painter.translate(paper.topLeft());
    painter.scale(size.width() / page.width(), size.height() / page.height());
    Paint(painter, nullptr);
    painter.restore();
}

} // namespace kx
