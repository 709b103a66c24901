// CCoverPage: a cover-page template (a ".kxp" file) and the cover pages drawn from it.
//
// A template is a small JSON document: {"kexoraCoverPage": 1, "name": ..., "items": [...]}, each
// item a "text" (rect, font, size, bold, italic, align, text), a "line" (from, to, width) or a
// "rect" (rect, width, fill), in points on the Letter fax page, whatever the paper of the document
// they go with. Texts name the fields of COVERPAGE_DATA in braces ("To: {RecipientName}"); a cover
// page replaces them by the message's values, a thumbnail shows the field names. Templates are read
// only; the caller owns the files.
#pragma once

#include "platform/base/Result.h"
#include "platform/faxutil/FaxUtilRecords.h"
#include "platform/imaging/CFaxImage.h"

#include <QFont>
#include <QImage>
#include <QLineF>
#include <QPainter>
#include <QRectF>
#include <QString>
#include <string_view>
#include <vector>

namespace kx {

enum class CoverPageError
{
    CannotRead,
    NotCoverPage,
};

constexpr std::string_view toString(CoverPageError error)
{
    return error == CoverPageError::CannotRead ? "the cover page could not be read"
                                               : "the file is not a cover page";
}

class CCoverPage
{
public:
    [[nodiscard]] static Result<CCoverPage, CoverPageError> Load(const QString& path);
    static bool IsCoverPageFile(const QString& path);
    // The folder of the default templates as built or installed; empty when neither exists.
    static QString DefaultDirectory();

    const QString& Name() const { return m_strName; }
    QImage Render(const COVERPAGE_DATA& data, FaxResolution resolution) const;
    // The page scaled into the rectangle (aspect kept, white paper, thin frame).
    void DrawThumbnail(QPainter& painter, const QRectF& target) const;

    // "{Field}" replaced by the field's value; unknown names stay as written.
    static QString FillFields(const QString& text, const COVERPAGE_DATA* data);
    static const char* FieldName(int field);

private:
    struct Item
    {
        enum class Kind
        {
            Text,
            Line,
            Rect,
        } kind = Kind::Text;
        QRectF rect;
        QLineF line;
        qreal width = 1;
        bool fill = false;
        QFont font;
        Qt::Alignment align = Qt::AlignLeft;
        QString text;
    };

    CCoverPage() = default;
    void Paint(QPainter& painter, const COVERPAGE_DATA* data) const;

    QString m_strName;
    std::vector<Item> m_items;
};

} // namespace kx
