// PictureGrabs: a benchmark's pictures of what it draws, written to a folder or compared pixel
// for pixel with those written before, so that a change made for speed can show that it leaves
// what the user sees the same.
#pragma once

#include <QDir>
#include <QImage>
#include <QString>
#include <cstdio>
#include <utility>
#include <vector>

using PictureGrabs = std::vector<std::pair<QString, QImage>>;

enum class GrabMode
{
    Write,   // writes each picture to DIR/NAME.png
    Compare, // prints, for each picture, whether it is the same as the one in DIR
};

// Returns the program's exit status: 0 when every picture was written, or is the same.
inline int WriteOrComparePictures(const char* program, const PictureGrabs& grabs, GrabMode mode,
                                  const QString& dir)
{
    QDir().mkpath(dir);
    int nDiffering = 0;
    for (const auto& [name, grab] : grabs) {
        const QString path = QDir(dir).filePath(name + QStringLiteral(".png"));
        if (mode == GrabMode::Write) {
            if (!grab.save(path)) {
                std::fprintf(stderr, "%s: cannot write %s\n", program, qPrintable(path));
                return 1;
            }
            continue;
        }
        const QImage image = grab.convertToFormat(QImage::Format_RGB32);
        const QImage before = QImage(path).convertToFormat(QImage::Format_RGB32);
        int nPixels = 0;
        if (before.size() != image.size()) {
            nPixels = image.width() * image.height();
        } else {
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    nPixels += before.pixel(x, y) != image.pixel(x, y) ? 1 : 0;
        }
        std::printf("%-28s %s\n", qPrintable(name),
                    nPixels == 0 ? "same"
                                 : qPrintable(QStringLiteral("%1 pixels differ").arg(nPixels)));
        nDiffering += nPixels != 0 ? 1 : 0;
    }
    return nDiffering == 0 ? 0 : 1;
}
