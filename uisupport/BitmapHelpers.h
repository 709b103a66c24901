// Helpers for device-independent bitmaps (DIBs) as bitmap resources store them: the bitmap
// header (a 40-byte information header, or the old 12-byte core header), the colour table and
// the pixel rows, without the 14-byte file header that a bitmap file adds in front.
//
// A DIB is held as a QByteArray (it owns its bytes, so nothing needs freeing); a palette is the
// list of its colour table's colours. Every reader checks the header against the bytes there
// are, so a short or damaged DIB is refused, never read beyond its end. Users: the application
// palette, the splash window, the skinned controls, the list windows and the fax viewer's export
// (WriteDibFile).
#pragma once

#include "platform/base/WinTypes.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QRect>
#include <QRgb>

class CResourceModule;
class QIODevice;
class QPainter;

using DibPalette = QList<QRgb>;

inline constexpr DWORD kDibInfoHeaderSize = 40;
inline constexpr DWORD BI_RGB = 0;
inline constexpr DWORD BI_RLE8 = 1;
inline constexpr DWORD BI_RLE4 = 2;

// Width and height from the header; the height of an information header keeps its sign
// (negative: the rows are stored top-down). 0 for a DIB too short for its header.
LONG GetDibWidth(const QByteArray& dib);
LONG GetDibHeight(const QByteArray& dib);
// Colours used (information header, when not 0), else 2, 16 or 256 for 1, 4 or 8 bits per pixel,
// else 0: no colour table.
UINT GetDibColorCount(const QByteArray& dib);
// The colour table's size in bytes: 4 bytes an entry behind an information header, 3 behind a
// core header.
WORD GetDibPaletteSize(const QByteArray& dib);
// The offset of the pixel data from the start of the DIB.
qsizetype FindDibBits(const QByteArray& dib);

// The palette of the colour table; FALSE (palette emptied) when the DIB has none.
BOOL CreateDibPalette(const QByteArray& dib, DibPalette& palette);
// Finds the bitmap resource in the module and makes its palette. FALSE, with both outputs empty,
// when the resource is missing or has no colour table.
BOOL LoadDibWithPalette(const CResourceModule& module, WORD nBitmapId, QByteArray& dib,
                        DibPalette& palette);

// The DIB as an image, rows as seen (top first); a null image when it cannot be read.
QImage DibToImage(const QByteArray& dib);
// The same picture as an RGB32 image, the form that is drawn as a plain transfer.
QImage DibToRgb32Image(const QByteArray& dib);
// Draws a rectangle of the DIB. Source: given from the top of the picture, else the whole DIB;
// destination: given, else the DIB's size at (0, 0); without bStretch the destination takes the
// source's size. A null DIB draws nothing; FALSE only when the DIB cannot be read.
BOOL DrawDibRect(const QByteArray& dib, const QRect* pSrc, QPainter& dc, const QRect* pDst,
                 BOOL bStretch);
// A pixmap of the DIB; null for a DIB without colour table, as the palette it needs is missing.
QPixmap DibToBitmap(const QByteArray& dib);
QPixmap LoadDibBitmap(const CResourceModule& module, WORD nBitmapId);

// Writes the DIB as a bitmap file (file header, bitmap header, colour table, pixels) to an open
// file. Only information headers are written. For uncompressed DIBs the image size is computed
// from width, bits per pixel and the number of rows, top-down DIBs (negative height) included,
// and stored back into the DIB's header. FALSE, with nothing written, for a null or short DIB or
// a core header; FALSE when the file refuses the write.
BOOL WriteDibFile(QByteArray& dib, QIODevice& file);
