#include "faxview/CT4Decoder.h"

#include "faxview/CT4CodeTrees.h"
#include "platform/imaging/CFaxImage.h"

#include <cstring>
#include <new>
#include <vector>

namespace kx {

namespace {

constexpr int kRowBytes = CT4Decoder::kWidth / 8;
constexpr int kFirstLines = 2236;
constexpr int kGrowLines = 500;
constexpr int kMaxEmptyEols = 32766;

// The page's bits, least significant first. Every read is bounded by the data: past its end a
// read answers -1. `counted` is the bit count the page's end tests use; the filler after the
// first EOL moves the position without counting.
class BitReader
{
public:
    BitReader(const std::uint8_t* data, std::size_t length) : m_data(data), m_length(length) {}

    int Read()
    {
        if (m_position >= m_length * 8)
            return -1;
        const int bit = (m_data[m_position / 8] >> (m_position % 8)) & 1;
        ++m_position;
        ++counted;
        return bit;
    }
    void Skip(std::size_t bits, bool count)
    {
        m_position += bits;
        if (count)
            counted += bits;
    }
    bool AtEnd() const { return m_position >= m_length * 8; }
    // The next twelve bits, the first in bit 0; false when fewer are left.
    bool PeekFirst(unsigned& bits) const
    {
        constexpr std::size_t kBits = CT4CodeTrees::kFirstBits;
        if (m_position + kBits > m_length * 8)
            return false;
        const std::size_t at = m_position / 8;
        unsigned word = m_data[at];
        if (at + 1 < m_length)
            word |= static_cast<unsigned>(m_data[at + 1]) << 8;
        if (at + 2 < m_length)
            word |= static_cast<unsigned>(m_data[at + 2]) << 16;
        bits = (word >> (m_position % 8)) & ((1u << kBits) - 1);
        return true;
    }

    std::size_t counted = 0;

private:
    const std::uint8_t* m_data;
    std::size_t m_length;
    std::size_t m_position = 0;
};

enum class Colour
{
    White,
    Black,
};

Colour Other(Colour colour)
{
    return colour == Colour::White ? Colour::Black : Colour::White;
}

inline bool IsBlack(const std::uint8_t* line, int x)
{
    return (line[x >> 3] >> (7 - (x & 7))) & 1;
}

class PageDecoder
{
public:
    PageDecoder(const std::uint8_t* data, std::size_t length, const T4PageCoding& coding)
        : m_bits(data, length), m_length(length), m_coding(coding), m_trees(CT4CodeTrees::Get()),
          m_reference(kRowBytes, 0)
    {
        m_lines.assign(static_cast<std::size_t>(kFirstLines) * kRowBytes, 0);
    }

    QImage Decode();

private:
    enum class Step
    {
        Value,   // a code was read
        Missing, // the bits match no code of the tree
        End,     // the data ended inside the code
    };
    struct Code
    {
        Step step;
        int value;
    };

    const CT4CodeTrees::Tree& RunTree(Colour colour) const
    {
        return colour == Colour::White ? m_trees.White() : m_trees.Black();
    }
    std::uint8_t* Line() { return m_lines.data() + static_cast<std::size_t>(m_nLines) * kRowBytes; }

    bool SkipFirstEol();
    Code ReadCode(const CT4CodeTrees::Tree& tree);
    Code ReadCodeSwitching();
    inline bool WriteRun(int length);
    bool DoMode(int mode);
    bool HorizontalRun();
    int FindChangingElement(int start, Colour colour) const;
    bool SkipToEol();
    bool EndOfLine();

    BitReader m_bits;
    std::size_t m_length;
    T4PageCoding m_coding;
    const CT4CodeTrees& m_trees;
    std::vector<std::uint8_t> m_lines;
    std::vector<std::uint8_t> m_reference;
    int m_nCapacity = kFirstLines;
    int m_nLines = 0;
    int m_nFinished = 0;
    int m_nPos = 0;
    Colour m_colour = Colour::White;
    const CT4CodeTrees::Tree* m_pTree = nullptr;
    bool m_bTwoDimensional = false;
    int m_nEmptyEols = 0;
};

bool PageDecoder::SkipFirstEol()
{
    int zeros = 0;
    while (zeros < 11) {
        const int bit = m_bits.Read();
        if (bit < 0)
            return false;
        zeros = bit == 0 ? zeros + 1 : 0;
    }
    for (;;) {
        const int bit = m_bits.Read();
        if (bit < 0)
            return false;
        if (bit == 1)
            return true;
    }
}

PageDecoder::Code PageDecoder::ReadCode(const CT4CodeTrees::Tree& tree)
{
    int node = 0;
    unsigned peek = 0;
    if (m_bits.PeekFirst(peek)) {
        const CT4CodeTrees::Walk& walk = tree.first[peek];
        if (walk.bits > 0) {
            m_bits.Skip(static_cast<std::size_t>(walk.bits), true);
            node = walk.node;
        }
    }
    while (tree.nodes[node].value == CT4CodeTrees::kInner) {
        const int bit = m_bits.Read();
        if (bit < 0)
            return {Step::End, 0};
        const int child = tree.nodes[node].child[bit];
        if (child == CT4CodeTrees::kNone)
            return {Step::Missing, bit};
        node = child;
    }
    return {Step::Value, tree.nodes[node].value};
}

// A code from the current tree; where the bits leave the tree, the colour switches and the code
// goes on from the root of the new colour's run tree with the same bit.
PageDecoder::Code PageDecoder::ReadCodeSwitching()
{
    const CT4CodeTrees::Tree* tree = m_pTree;
    int node = 0;
    unsigned peek = 0;
    if (m_bits.PeekFirst(peek)) {
        const CT4CodeTrees::Walk& walk = tree->first[peek];
        if (walk.bits > 0) {
            m_bits.Skip(static_cast<std::size_t>(walk.bits), true);
            node = walk.node;
            if (tree->nodes[node].value != CT4CodeTrees::kInner)
                return {Step::Value, tree->nodes[node].value};
        }
    }
    int bit = m_bits.Read();
    for (;;) {
        if (bit < 0)
            return {Step::End, 0};
        int child = tree->nodes[node].child[bit];
        if (child == CT4CodeTrees::kNone) {
            m_colour = Other(m_colour);
            tree = &RunTree(m_colour);
            m_pTree = tree;
            // Both roots have both children, so the same bit always leads somewhere.
            child = tree->nodes[0].child[bit];
        }
        node = child;
        if (tree->nodes[node].value != CT4CodeTrees::kInner)
            return {Step::Value, tree->nodes[node].value};
        bit = m_bits.Read();
    }
}

inline bool PageDecoder::WriteRun(int length)
{
    // A run that would go back is refused; one past the line's end is cut there.
    if (length < 0)
        return false;
    if (m_nPos + length > CT4Decoder::kWidth)
        length = CT4Decoder::kWidth - m_nPos;
    if (m_colour == Colour::Black && length > 0) {
        std::uint8_t* line = Line();
        const int first = m_nPos >> 3;
        const int last = (m_nPos + length - 1) >> 3;
        const auto head = static_cast<std::uint8_t>(0xFF >> (m_nPos & 7));
        const auto tail = static_cast<std::uint8_t>(0xFF << (7 - ((m_nPos + length - 1) & 7)));
        if (first == last) {
            line[first] |= head & tail;
        } else {
            line[first] |= head;
            std::memset(line + first + 1, 0xFF, static_cast<std::size_t>(last - first - 1));
            line[last] |= tail;
        }
    }
    m_nPos += length;
    return true;
}

int PageDecoder::FindChangingElement(int start, Colour colour) const
{
    const std::uint8_t* ref = m_reference.data();
    // A white-to-black change for white, black-to-white for black.
    const bool wantBlack = colour == Colour::White;
    int x = start < 0 ? 0 : start;
    while (x < CT4Decoder::kWidth) {
        const bool before = x == 0 ? false : IsBlack(ref, x - 1);
        if ((x & 7) == 0 && x > 0) {
            // A whole byte of the colour before it holds no change.
            const std::uint8_t same = before ? 0xFF : 0x00;
            if (ref[x >> 3] == same) {
                x += 8;
                continue;
            }
        }
        const bool here = IsBlack(ref, x);
        if (here == wantBlack && before != wantBlack)
            return x + 1;
        ++x;
    }
    return CT4Decoder::kWidth + 1;
}

bool PageDecoder::HorizontalRun()
{
    for (;;) {
        const Code code = ReadCode(RunTree(m_colour));
        if (code.step != Step::Value || code.value == CT4CodeTrees::kEol)
            return false;
        WriteRun(code.value);
        if (code.value < 64)
            return true;
    }
}

bool PageDecoder::DoMode(int mode)
{
    const int start = m_nPos == 0 ? 0 : m_nPos + 1;
    const int b1 = FindChangingElement(start, m_colour) - 1;
    switch (mode) {
    case CT4CodeTrees::Pass: {
        const int b2 = FindChangingElement(b1 + 1, Other(m_colour)) - 1;
        return WriteRun(b2 - m_nPos);
    }
    case CT4CodeTrees::Horizontal:
        for (int run = 0; run < 2; ++run) {
            if (!HorizontalRun())
                return false;
            m_colour = Other(m_colour);
        }
        return true;
    case CT4CodeTrees::Extension1D:
    case CT4CodeTrees::Extension2D:
        return true; // nothing is written; decoding goes on with the next mode
    default:
        break;
    }
    if (mode < CT4CodeTrees::VerticalL3 || mode > CT4CodeTrees::VerticalR3)
        return false;
    const int a1 = b1 + (mode - CT4CodeTrees::Vertical0);
    if (!WriteRun(a1 - m_nPos))
        return false;
    m_colour = Other(m_colour);
    return true;
}

// Drops the rest of a damaged line: reads up to and including the next EOL.
bool PageDecoder::SkipToEol()
{
    int zeros = 0;
    for (;;) {
        const int bit = m_bits.Read();
        if (bit < 0)
            return false;
        if (bit == 1 && zeros >= 11)
            return true;
        zeros = bit == 0 ? zeros + 1 : 0;
    }
}

bool PageDecoder::EndOfLine()
{
    if (m_coding.bFiller)
        m_bits.Skip(32, true);
    if (m_nPos > 0) {
        // Only two-dimensional lines are coded against the line before.
        if (m_coding.bTwoDimensional)
            std::memcpy(m_reference.data(), Line(), kRowBytes);
        ++m_nLines;
        ++m_nFinished;
        if (m_coding.bStandard) {
            std::memcpy(Line(), Line() - kRowBytes, kRowBytes);
            ++m_nLines;
        }
        // Room for the next line and its double.
        if (m_nLines + 2 > m_nCapacity) {
            m_nCapacity += kGrowLines;
            m_lines.resize(static_cast<std::size_t>(m_nCapacity) * kRowBytes, 0);
        }
        m_nPos = 0;
        m_colour = Colour::White;
    } else if (m_nFinished > 0) {
        ++m_nEmptyEols;
    }
    m_bTwoDimensional = false;
    if (m_coding.bTwoDimensional) {
        const int tag = m_bits.Read();
        if (tag < 0)
            return false;
        m_bTwoDimensional = tag == 0;
    }
    m_pTree = m_bTwoDimensional ? &m_trees.Modes() : &m_trees.White();
    return true;
}

QImage PageDecoder::Decode()
{
    if (!SkipFirstEol())
        return {};
    if (m_coding.bFiller)
        m_bits.Skip(32, false);
    m_pTree = &m_trees.White();
    const auto limit = static_cast<long long>(m_length);
    for (;;) {
        if (static_cast<long long>((m_bits.counted + 7) / 8) >= limit ||
            m_nEmptyEols >= kMaxEmptyEols || m_bits.AtEnd())
            break;
        const Code code = ReadCodeSwitching();
        if (code.step != Step::Value)
            break;
        if (static_cast<long long>(m_bits.counted / 8) >= limit - 4)
            break;
        bool ok = true;
        if (code.value == CT4CodeTrees::kEol) {
            if (!EndOfLine())
                break;
            continue;
        }
        m_nEmptyEols = 0;
        if (m_bTwoDimensional) {
            ok = DoMode(code.value);
            m_pTree = &m_trees.Modes();
        } else {
            WriteRun(code.value); // a run length is never negative
            if (code.value < 64)
                m_colour = Other(m_colour);
            m_pTree = &RunTree(m_colour);
        }
        if (!ok) {
            if (!SkipToEol() || !EndOfLine())
                break;
        }
    }
    if (m_nFinished == 0)
        return {};
    // The image takes the line buffer over: 216 bytes a line is a QImage's own line width.
    auto* lines = new std::vector<std::uint8_t>(std::move(m_lines));
    QImage page(
        lines->data(), CT4Decoder::kWidth, m_nLines, kRowBytes, QImage::Format_Mono,
        [](void* buffer) { delete static_cast<std::vector<std::uint8_t>*>(buffer); }, lines);
    page.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    CFaxImage::SetResolution(page, CFaxImage::kDpiX, CFaxImage::LinesPerInch(FaxResolution::Fine));
    return page;
}

} // namespace

QImage CT4Decoder::DecodePage(const std::uint8_t* data, std::size_t length,
                              const T4PageCoding& coding)
{
    if (data == nullptr || length == 0)
        return {};
    try {
        PageDecoder decoder(data, length, coding);
        return decoder.Decode();
    } catch (const std::bad_alloc&) {
        return {}; // the decoder's buffers are gone with it
    }
}

} // namespace kx
