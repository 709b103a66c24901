/*
 * Turns a picture into an 8-bit indexed one in four passes: count the distinct colours, split them
 * into boxes until the table is full, average each box into an entry, then write each pixel's
 * index. Key colours take the first table entries and stay out of the boxes, so no mean is tinted
 * by them. Colours are compared as whole QRgb values, so alpha is forced to 0xFF wherever one is
 * counted or looked up.
 */
#include "tools/kexora-skingen/CColourReducer.h"

#include <algorithm>
#include <array>
#include <map>
#include <vector>

namespace {

// Distinct colours that will share one table entry. A box is never empty, which Mean() depends on.
struct Box
{
    std::vector<std::pair<QRgb, int>> colours; // colour, pixel count
};

int Channel(QRgb c, int k)
{
    return k == 0 ? qRed(c) : k == 1 ? qGreen(c) : qBlue(c);
}

// The channel with the widest spread and that spread.
std::pair<int, int> Widest(const Box& box)
{
    // Starts inverted so that the first colour sets both ends. On equal spreads the earlier
    // channel wins, red before green before blue.
    std::array<int, 3> lo{255, 255, 255}, hi{0, 0, 0};
    for (const auto& [c, n] : box.colours)
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], Channel(c, k));
            hi[k] = std::max(hi[k], Channel(c, k));
        }
    int best = 0;
    for (int k = 1; k < 3; ++k)
        if (hi[k] - lo[k] > hi[best] - lo[best])
            best = k;
    return {best, hi[best] - lo[best]};
}

// Weighted by pixel count and rounded down: red 10 on three pixels and 20 on one give 50 / 4 = 12.
// The sums are 64-bit because a large picture overflows an int.
QRgb Mean(const Box& box)
{
    long long r = 0, g = 0, b = 0, total = 0;
    for (const auto& [c, n] : box.colours) {
        r += static_cast<long long>(qRed(c)) * n;
        g += static_cast<long long>(qGreen(c)) * n;
        b += static_cast<long long>(qBlue(c)) * n;
        total += n;
    }
    return qRgb(static_cast<int>(r / total), static_cast<int>(g / total),
                static_cast<int>(b / total));
}

} // namespace

QImage CColourReducer::Reduce(const QImage& picture, const QList<QRgb>& keys)
{
    const QImage source = picture.convertToFormat(QImage::Format_RGB32);
    std::map<QRgb, int> counts;
    for (int y = 0; y < source.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        for (int x = 0; x < source.width(); ++x)
            ++counts[line[x] | 0xFF000000];
    }
    QList<QRgb> table;
    for (QRgb key : keys)
        table.append(key | 0xFF000000);
    Box all;
    for (const auto& [c, n] : counts)
        if (!table.contains(c))
            all.colours.emplace_back(c, n);
    // Each key uses up one of the 256 indices a byte can hold.
    const int room = 256 - static_cast<int>(table.size());
    std::vector<Box> boxes;
    if (!all.colours.empty())
        boxes.push_back(std::move(all));
    while (static_cast<int>(boxes.size()) < room) {
        // Split the box with the widest spread that still holds more than one colour.
        int pick = -1, spread = 0;
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            if (boxes[i].colours.size() < 2)
                continue;
            const int s = Widest(boxes[i]).second;
            if (pick < 0 || s > spread) {
                pick = static_cast<int>(i);
                spread = s;
            }
        }
        // Each box is down to one colour, so the picture needs fewer entries than there is room
        // for.
        if (pick < 0)
            break;
        Box& box = boxes[static_cast<std::size_t>(pick)];
        const int k = Widest(box).first;
        std::sort(box.colours.begin(), box.colours.end(), [k](const auto& a, const auto& b) {
            return Channel(a.first, k) < Channel(b.first, k);
        });
        long long total = 0;
        for (const auto& entry : box.colours)
            total += entry.second;
        long long run = 0;
        std::size_t cut = 0;
        // Counts 10, 20, 30, 40 have half = 50: 10 and 20 fit, 30 would reach 60, so cut is 2. The
        // bound on cut leaves the upper box at least one colour.
        while (cut + 1 < box.colours.size() && run + box.colours[cut].second <= total / 2)
            run += box.colours[cut++].second;
        // With counts 90 and 10 the loop stops at 0; an empty lower box would make Mean() divide
        // by zero.
        cut = std::max<std::size_t>(cut, 1);
        Box upper;
        upper.colours.assign(box.colours.begin() + static_cast<std::ptrdiff_t>(cut),
                             box.colours.end());
        box.colours.resize(cut);
        // May move the boxes in memory, so the reference box must not be used after this.
        boxes.push_back(std::move(upper));
    }
    const qsizetype firstFree = table.size();
    for (const Box& box : boxes)
        table.append(Mean(box));

    std::map<QRgb, int> index;
    for (qsizetype i = 0; i < firstFree; ++i)
        index[table[i]] = static_cast<int>(i);
    for (const auto& [c, n] : counts) {
        if (index.count(c))
            continue;
        int best = static_cast<int>(firstFree);
        int bestDistance = -1;
        // Starts behind the keys, so a colour close to a key still gets an ordinary entry.
        for (qsizetype i = firstFree; i < table.size(); ++i) {
            const int dr = qRed(c) - qRed(table[i]), dg = qGreen(c) - qGreen(table[i]),
                      db = qBlue(c) - qBlue(table[i]);
            // Squared distance weighted towards green: a difference of 10 costs 400 in green, 300
            // in red and 200 in blue.
            const int d = dr * dr * 3 + dg * dg * 4 + db * db * 2;
            if (bestDistance < 0 || d < bestDistance) {
                bestDistance = d;
                best = static_cast<int>(i);
            }
        }
        index[c] = best;
    }
    QImage reduced(source.size(), QImage::Format_Indexed8);
    // The table is empty only for a picture without pixels and without keys; it then gets a single
    // black entry.
    reduced.setColorTable(table.isEmpty() ? QList<QRgb>{qRgb(0, 0, 0)} : table);
    for (int y = 0; y < source.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        uchar* out = reduced.scanLine(y);
        for (int x = 0; x < source.width(); ++x)
            out[x] = static_cast<uchar>(index[line[x] | 0xFF000000]);
    }
    return reduced;
}
