/*
 * Reads the old fax format and rewrites it as a G4 TIFF. ConvertToTiff takes the page count from
 * the header, asks DecodeFaxPage for one page after another and writes what it got in a single
 * call. The static readers share no state: each call opens the file anew and walks the page
 * records from the start, since the format has no page index.
 */
#include "faxview/CDecompressDialogServer.h"

#include "faxview/CT4Decoder.h"
#include "platform/imaging/CFaxTiffWriter.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <vector>

namespace {

constexpr qint64 kHeaderSize = 266;
constexpr qint64 kRecordSize = 10;
constexpr quint16 kTwoDimensional = 0x4;
constexpr quint16 kStandardResolution = 2;

struct Header
{
    bool bFiller = false;
    int nPages = 0;
};

bool ReadHeader(QFile& file, Header& header)
{
    const QByteArray bytes = file.read(kHeaderSize);
    if (bytes.size() != kHeaderSize)
        return false;
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
    // The field is inverted: zero means that the data has filler.
    header.bFiller = qFromLittleEndian<quint16>(data + 2) == 0;
    header.nPages = qFromLittleEndian<quint16>(data + 4);
    return true;
}

// A name for the TIFF that no file has yet: the given one, else "name-1.tif", "name-2.tif", ...
QString FreeTiffName(const QString& wanted)
{
    if (!QFileInfo::exists(wanted))
        return wanted;
    // Dropping four characters relies on the name ending in ".tif", as ConvertToTiff passes it:
    // with fax.tif taken, the stem is "fax" and the first try is fax-1.tif.
    const QString stem = wanted.chopped(4);
    for (int n = 1;; ++n) {
        const QString name = QStringLiteral("%1-%2.tif").arg(stem).arg(n);
        if (!QFileInfo::exists(name))
            return name;
    }
}

} // namespace

CDecompressDialogServer::CDecompressDialogServer() = default;

CDecompressDialogServer::~CDecompressDialogServer() = default;

BOOL CDecompressDialogServer::Create()
{
    return CreateHidden("Decompress_DialogServer") ? TRUE : FALSE;
}

int CDecompressDialogServer::GetFaxFilePageCount(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    Header header;
    if (!file.open(QIODevice::ReadOnly) || !ReadHeader(file, header))
        return 0;
    return header.nPages;
}

QImage CDecompressDialogServer::DecodeFaxPage(const std::string& path, int nPage)
{
    QFile file(QString::fromStdString(path));
    Header header;
    if (!file.open(QIODevice::ReadOnly) || !ReadHeader(file, header) || nPage < 1 ||
        header.nPages < nPage)
        return {};
    const qint64 size = file.size();
    // Tracks the file offset by hand so that lengths can be checked and skipped. If page 1 has
    // 1000 bytes of data, its record starts at 266 and its data at 276, and the record of page 2
    // is at 1276.
    qint64 at = kHeaderSize;
    for (int page = 1;; ++page) {
        const QByteArray record = file.read(kRecordSize);
        if (record.size() != kRecordSize)
            return {};
        at += kRecordSize;
        const auto* data = reinterpret_cast<const uchar*>(record.constData());
        const quint32 length = qFromLittleEndian<quint32>(data);
        // A length past the end of the file is a damaged record, never an allocation.
        if (static_cast<qint64>(length) > size - at)
            return {};
        if (page < nPage) {
            at += length;
            if (!file.seek(at))
                return {};
            continue;
        }
        const QByteArray bits = file.read(length);
        // A short read is rejected here, so the decoder gets exactly the declared number of bytes.
        if (bits.size() != static_cast<qsizetype>(length))
            return {};
        kx::T4PageCoding coding;
        coding.bFiller = header.bFiller;
        coding.bTwoDimensional = (qFromLittleEndian<quint16>(data + 4) & kTwoDimensional) != 0;
        coding.bStandard = qFromLittleEndian<quint16>(data + 6) == kStandardResolution;
        return kx::CT4Decoder::DecodePage(reinterpret_cast<const std::uint8_t*>(bits.constData()),
                                          static_cast<std::size_t>(bits.size()), coding);
    }
}

COldFaxConverter::Conversion CDecompressDialogServer::ConvertToTiff(const std::string& path)
{
    COldFaxConverter::Conversion result;
    // The result names the source file until the TIFF is written, so each early return leaves the
    // caller with the original path.
    result.strPath = path;
    const QString name = QString::fromStdString(path);
    if (QFileInfo(name).suffix().compare(QLatin1String("kxx"), Qt::CaseInsensitive) != 0)
        return result;
    // Zero stands for an unreadable file or a short header as well as for a header that declares
    // no pages.
    result.nPagesDeclared = GetFaxFilePageCount(path);
    if (result.nPagesDeclared == 0)
        return result;
    std::vector<QImage> pages;
    for (int page = 1; page <= result.nPagesDeclared; ++page) {
        QImage image = DecodeFaxPage(path, page);
        if (image.isNull())
            break;
        pages.push_back(std::move(image));
    }
    if (pages.empty())
        return result;
    // The suffix check above guarantees that the last four characters are the dot and the
    // three-letter extension.
    const QString tiff = FreeTiffName(name.chopped(4) + QStringLiteral(".tif"));
    if (!kx::CFaxTiffWriter::Write(tiff, pages, kx::FaxCompression::G4).ok())
        return result;
    result.strPath = tiff.toStdString();
    // Can be less than the declared count: with five pages declared and the third damaged, 2 is
    // written here.
    result.nPagesWritten = static_cast<int>(pages.size());
    return result;
}
