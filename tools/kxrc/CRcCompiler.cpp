/*
 * Turns a resource script into binary resources held in one module. Compile has the lexer read the
 * source into tokens, then calls Statement until the stream ends; Statement picks a parser by
 * keyword, and Add stores the resulting bytes under their type and name. The parsers share one
 * stream and consume it strictly in order, so a token needed for an error position is peeked
 * before it is parsed. A CRcError thrown on the way ends the run and becomes Compile's result,
 * while resources stored before it stay in the module.
 */
#include "tools/kxrc/CRcCompiler.h"

#include "platform/resources/CAcceleratorTable.h"
#include "platform/resources/CMenuResource.h"
#include "platform/resources/CVersionResource.h"
#include "tools/kxrc/CRcBinary.h"
#include "tools/kxrc/CRcDialogCompiler.h"
#include "tools/kxrc/CRcLexer.h"
#include "tools/kxrc/CRcTokenStream.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <filesystem>
#include <functional>

namespace {

// Bounds the recursion of the menu parser. The top level is depth 0, so depth 16 is still accepted
// and 17 fails.
constexpr int kMaxMenuDepth = 16;

// One parsed menu entry. A default node, with no flags, no id and no text, is a separator;
// children are filled for popups only.
struct MenuNode
{
    WORD flags = 0;
    WORD id = 0;
    std::string text;
    std::vector<MenuNode> children;
};

// Writes one level depth first: a popup's children follow its text directly. No counts are stored,
// so a reader finds the end of a level only by MF_END on its last item.
void writeMenu(CRcBinary& out, const std::vector<MenuNode>& items)
{
    for (std::size_t i = 0; i < items.size(); ++i) {
        const MenuNode& item = items[i];
        const WORD flags = static_cast<WORD>(item.flags | (i + 1 == items.size() ? MF_END : 0));
        out.Word(flags);
        // A popup has no id word at all; writing one would shift everything after it.
        if (!(flags & MF_POPUP))
            out.Word(item.id);
        out.WideString(item.text);
        if (flags & MF_POPUP)
            writeMenu(out, item.children);
    }
}

// The image as a device-independent bitmap without file header: 8 bits with its colour table
// for an indexed image, 24 bits otherwise; rows bottom-up, each padded to 4 bytes.
QByteArray toDib(QImage image)
{
    // Must be read before the conversion below replaces the format. One-bit images count as
    // indexed and are widened to 8 bits.
    const bool indexed = image.format() == QImage::Format_Indexed8 ||
                         image.format() == QImage::Format_Mono ||
                         image.format() == QImage::Format_MonoLSB;
    image = image.convertToFormat(indexed ? QImage::Format_Indexed8 : QImage::Format_RGB888);
    const int bits = indexed ? 8 : 24;
    // Rounds a row up to a multiple of 4: a width of 5 gives 8 bytes when indexed, and 15 rounded
    // to 16 at 24 bits.
    const int stride = ((image.width() * bits / 8) + 3) & ~3;
    const QList<QRgb> colours = indexed ? image.colorTable() : QList<QRgb>();
    CRcBinary out;
    // The 40-byte BITMAPINFOHEADER, field by field. The positive height is what declares the rows
    // bottom-up, so it has to agree with the copy loop below.
    out.Dword(40);
    out.Dword(static_cast<DWORD>(image.width()));
    out.Dword(static_cast<DWORD>(image.height()));
    out.Word(1);
    out.Word(static_cast<unsigned>(bits));
    out.Dword(0);
    out.Dword(static_cast<DWORD>(stride * image.height()));
    out.Dword(2835);
    out.Dword(2835);
    // Zero for a 24-bit picture, which then has no colour table between header and pixels.
    out.Dword(static_cast<DWORD>(colours.size()));
    out.Dword(0);
    for (const QRgb colour : colours) {
        // Each entry comes out as the bytes blue, green, red, 0; alpha is dropped.
        out.Word(static_cast<unsigned>(qBlue(colour) | (qGreen(colour) << 8)));
        out.Word(static_cast<unsigned>(qRed(colour)));
    }
    // Filled with zeros first, so the padding at the end of each row needs no code of its own.
    QByteArray pixels(static_cast<qsizetype>(stride) * image.height(), '\0');
    for (int y = 0; y < image.height(); ++y) {
        const uchar* source = image.constScanLine(image.height() - 1 - y);
        char* target = pixels.data() + static_cast<qsizetype>(y) * stride;
        for (int x = 0; x < image.width(); ++x) {
            if (indexed) {
                target[x] = static_cast<char>(source[x]);
            } else {
                // RGB888 holds red first, the bitmap blue first, so the outer two bytes swap
                // places.
                target[3 * x] = static_cast<char>(source[3 * x + 2]);
                target[3 * x + 1] = static_cast<char>(source[3 * x + 1]);
                target[3 * x + 2] = static_cast<char>(source[3 * x]);
            }
        }
    }
    out.Bytes(pixels);
    return out.Data();
}

} // namespace

CRcCompiler::CRcCompiler(std::vector<std::string> includeDirs)
    : m_lexer(std::make_unique<CRcLexer>(std::move(includeDirs)))
{
}

CRcCompiler::~CRcCompiler() = default;

// Can be called with errors in the script: they come back as the failure text, not as an
// exception.
kx::Result<void, std::string> CRcCompiler::Compile(const std::string& sourcePath)
{
    try {
        CRcTokenStream in(m_lexer->Run(sourcePath));
        m_filesRead.insert(m_lexer->FilesRead().begin(), m_lexer->FilesRead().end());
        while (!in.AtEnd())
            Statement(in);
    } catch (const CRcError& error) {
        // Repeated for the failing case, so that the files read up to the error are still
        // reported.
        m_filesRead.insert(m_lexer->FilesRead().begin(), m_lexer->FilesRead().end());
        return kx::fail(std::string(error.what()));
    }
    return {};
}

// The only way into the module. The pair of type and name must be new; a duplicate is reported at
// the token passed in, which is where the second definition starts.
void CRcCompiler::Add(CRcTokenStream& in, const RcToken& at, const CResourceName& type,
                      const CResourceName& name, QByteArray data)
{
    if (!m_module.Add(type, name, std::move(data)))
        in.FailAt(at, "resource " + name.ToString() + " of type " + type.ToString() +
                          " is defined twice");
}

void CRcCompiler::Statement(CRcTokenStream& in)
{
    // STRINGTABLE and LANGUAGE come first because they have no name in front; every other
    // statement starts with one.
    if (in.TakeKeyword("STRINGTABLE")) {
        StringTable(in);
        return;
    }
    if (in.TakeKeyword("LANGUAGE")) {
        // Both values are parsed and dropped. Resources are stored without a language, so the same
        // type and name in two languages count as a duplicate.
        in.ParseExpression();
        in.ExpectPunct(",");
        in.ParseExpression();
        return;
    }
    const RcToken at = in.Peek();
    const CResourceName name = in.ParseName();
    const RcToken typeToken = in.Peek();
    // Has to be asked before TakeKeyword consumes the word, since the dialog compiler needs to
    // know which of the two it was.
    const bool extended = in.IsKeyword("DIALOGEX");
    if (in.TakeKeyword("DIALOG") || in.TakeKeyword("DIALOGEX"))
        Add(in, at, RT_DIALOG, name, CRcDialogCompiler::Compile(in, extended));
    else if (in.TakeKeyword("MENU"))
        Add(in, at, RT_MENU, name, Menu(in));
    else if (in.TakeKeyword("ACCELERATORS"))
        Add(in, at, RT_ACCELERATOR, name, Accelerators(in));
    else if (in.TakeKeyword("VERSIONINFO"))
        Add(in, at, RT_VERSION, name, VersionInfo(in));
    else if (in.TakeKeyword("BITMAP"))
        Add(in, at, RT_BITMAP, name, ImageFile(in, true));
    else if (in.TakeKeyword("ICON"))
        Add(in, at, RT_ICON, name, ImageFile(in, false));
    else if (in.TakeKeyword("RCDATA"))
        Add(in, at, RT_RCDATA, name, DataFile(in));
    else if (in.IsKeyword("MENUEX") || in.IsKeyword("CURSOR") || in.IsKeyword("FONT") ||
             in.IsKeyword("MESSAGETABLE"))
        in.Fail(in.Peek().text + " resources are not supported");
    else if (typeToken.kind == RcToken::Identifier || typeToken.kind == RcToken::String ||
             typeToken.kind == RcToken::Number) {
        // Any other word, string or number is taken as a custom type, and its content is read like
        // RCDATA.
        const CResourceName type = in.ParseName();
        Add(in, at, type, name, DataFile(in));
    } else
        in.Fail("expected a resource type");
}

// Stores each string as a resource of its own under its id, not in the blocks of 16 that Windows
// uses. An id repeated in this or another table therefore fails in Add.
void CRcCompiler::StringTable(CRcTokenStream& in)
{
    in.SkipMemoryOptions();
    // These options are accepted with one or two values and have no effect on the result.
    while (in.TakeKeyword("LANGUAGE") || in.TakeKeyword("CHARACTERISTICS") ||
           in.TakeKeyword("VERSION")) {
        in.ParseExpression();
        if (in.TakePunct(","))
            in.ParseExpression();
    }
    in.ExpectBegin();
    while (!in.TakeEnd()) {
        const RcToken at = in.Peek();
        const WORD id = in.ParseWord("string id");
        in.TakeOptionalComma();
        const std::string text = in.ParseString();
        Add(in, at, RT_STRING, id, QByteArray::fromStdString(text));
    }
}

QByteArray CRcCompiler::Menu(CRcTokenStream& in)
{
    in.SkipMemoryOptions();
    CRcBinary out;
    out.Word(0); // version
    out.Word(0); // header size
    MenuLevel(in, out, 0);
    return out.Data();
}

void CRcCompiler::MenuLevel(CRcTokenStream& in, CRcBinary& out, int depth)
{
    // Reads a level and, through itself, its popups; it is a std::function because a lambda cannot
    // call itself by its own name. The whole tree is built before writing, as the last item of a
    // level is known only once its END is reached.
    std::function<std::vector<MenuNode>(int)> level = [&](int d) {
        if (d > kMaxMenuDepth)
            in.Fail("menu nested too deeply");
        in.ExpectBegin();
        std::vector<MenuNode> items;
        while (!in.TakeEnd()) {
            MenuNode node;
            if (in.TakeKeyword("POPUP")) {
                node.flags = MF_POPUP;
                node.text = in.ParseString();
            } else if (in.TakeKeyword("MENUITEM")) {
                // A separator takes neither id nor options, so the option loop is skipped.
                if (in.TakeKeyword("SEPARATOR")) {
                    items.push_back(node);
                    continue;
                }
                node.text = in.ParseString();
                in.ExpectPunct(",");
                node.id = in.ParseWord("command id");
            } else {
                in.Fail("expected POPUP, MENUITEM or END");
            }
            // Options may be separated by commas or just follow each other. An identifier that is
            // no option, such as the MENUITEM of the next entry, is left in the stream and ends
            // the loop.
            while (in.TakePunct(",") || in.Peek().kind == RcToken::Identifier) {
                if (in.TakeKeyword("CHECKED"))
                    node.flags |= MF_CHECKED;
                else if (in.TakeKeyword("GRAYED"))
                    node.flags |= MF_GRAYED;
                else if (in.TakeKeyword("INACTIVE"))
                    node.flags |= 0x0002;
                else if (in.TakeKeyword("MENUBARBREAK"))
                    node.flags |= MF_MENUBARBREAK;
                else if (in.TakeKeyword("MENUBREAK"))
                    node.flags |= MF_MENUBREAK;
                else if (in.TakeKeyword("HELP"))
                    node.flags |= MF_HELP;
                else
                    break;
            }
            // The popup's block comes after its options, so it can be read only now.
            if (node.flags & MF_POPUP)
                node.children = level(d + 1);
            items.push_back(std::move(node));
        }
        // An empty level would have no item to carry MF_END.
        if (items.empty())
            in.Fail("empty menu");
        return items;
    };
    writeMenu(out, level(depth));
}

// Reads entries of key, command id and options, then writes each as four words: flags, key,
// command and a zero. What the key means depends on options that come after it, so its text is
// kept until they are read.
QByteArray CRcCompiler::Accelerators(CRcTokenStream& in)
{
    in.SkipMemoryOptions();
    in.ExpectBegin();
    std::vector<Accelerator> entries;
    while (!in.TakeEnd()) {
        const RcToken keyToken = in.Peek();
        Accelerator entry;
        std::string keyText;
        long long key = 0;
        if (keyToken.kind == RcToken::String) {
            keyText = in.ParseString();
            // "^C" and "^c" both give the control code 3: 'C' - 'A' + 1.
            if (keyText.size() == 2 && keyText[0] == '^' && std::isalpha(keyText[1]))
                key = std::toupper(keyText[1]) - 'A' + 1;
            else if (keyText.size() == 1)
                key = static_cast<unsigned char>(keyText[0]);
            else
                in.FailAt(keyToken, "accelerator key \"" + keyText + "\" is not one character");
        } else {
            key = in.ParseExpression();
        }
        in.ExpectPunct(",");
        entry.cmd = in.ParseWord("command id");
        while (in.TakePunct(",")) {
            // VIRTKEY and ASCII switch the same flag, so the later one wins.
            if (in.TakeKeyword("VIRTKEY"))
                entry.fFlags |= FVIRTKEY;
            else if (in.TakeKeyword("ASCII"))
                entry.fFlags &= static_cast<WORD>(~FVIRTKEY);
            else if (in.TakeKeyword("NOINVERT"))
                entry.fFlags |= FNOINVERT;
            else if (in.TakeKeyword("SHIFT"))
                entry.fFlags |= FSHIFT;
            else if (in.TakeKeyword("CONTROL"))
                entry.fFlags |= FCONTROL;
            else if (in.TakeKeyword("ALT"))
                entry.fFlags |= FALT;
            else
                in.Fail("expected an accelerator option");
        }
        // An empty keyText means a numeric key, because an empty string was refused above; numbers
        // are used as given.
        if ((entry.fFlags & FVIRTKEY) && !keyText.empty()) {
            if (keyText[0] == '^')
                in.FailAt(keyToken, "\"^\" keys cannot be VIRTKEY");
            // Virtual key codes of letters equal their capitals, so "a" becomes 65.
            key = std::toupper(static_cast<unsigned char>(keyText[0]));
        }
        // The key is stored in 16 bits; without this check a larger number would be cut to a
        // different key.
        if (key < 0 || key > 0xFFFF)
            in.FailAt(keyToken, "accelerator key out of range");
        entry.key = static_cast<WORD>(key);
        entries.push_back(entry);
    }
    // The last entry carries the end mark, so a table needs at least one.
    if (entries.empty())
        in.Fail("empty accelerator table");
    CRcBinary out;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        out.Word(entries[i].fFlags | (i + 1 == entries.size() ? kAcceleratorLast : 0));
        out.Word(entries[i].key);
        out.Word(entries[i].cmd);
        out.Word(0);
    }
    return out.Data();
}

// Reads the fixed statements up to BEGIN, in any order, then the string and translation blocks,
// and leaves the binary layout to CVersionResource. A fixed statement given twice keeps its later
// value.
QByteArray CRcCompiler::VersionInfo(CRcTokenStream& in)
{
    CVersionResource version;
    VersionFixedInfo& fixed = version.m_fixed;
    // Packs up to four parts into two DWORDs, with parts left out as 0: 1,2,3,4 gives 0x00010002
    // and 0x00030004, and 1,2 gives 0x00010002 and 0.
    const auto fourParts = [&](DWORD& ms, DWORD& ls) {
        WORD parts[4] = {};
        for (int i = 0; i < 4; ++i) {
            if (i > 0 && !in.TakePunct(","))
                break;
            parts[i] = in.ParseWord("version part");
        }
        ms = (static_cast<DWORD>(parts[0]) << 16) | parts[1];
        ls = (static_cast<DWORD>(parts[2]) << 16) | parts[3];
    };
    while (!in.IsKeyword("BEGIN") && !in.IsPunct("{")) {
        if (in.TakeKeyword("FILEVERSION"))
            fourParts(fixed.dwFileVersionMS, fixed.dwFileVersionLS);
        else if (in.TakeKeyword("PRODUCTVERSION"))
            fourParts(fixed.dwProductVersionMS, fixed.dwProductVersionLS);
        else if (in.TakeKeyword("FILEFLAGSMASK"))
            fixed.dwFileFlagsMask = static_cast<DWORD>(in.ParseExpression());
        else if (in.TakeKeyword("FILEFLAGS"))
            fixed.dwFileFlags = static_cast<DWORD>(in.ParseExpression());
        else if (in.TakeKeyword("FILEOS"))
            fixed.dwFileOS = static_cast<DWORD>(in.ParseExpression());
        else if (in.TakeKeyword("FILETYPE"))
            fixed.dwFileType = static_cast<DWORD>(in.ParseExpression());
        else if (in.TakeKeyword("FILESUBTYPE"))
            fixed.dwFileSubtype = static_cast<DWORD>(in.ParseExpression());
        else
            in.Fail("expected a VERSIONINFO statement or BEGIN");
    }
    in.ExpectBegin();
    while (!in.TakeEnd()) {
        if (!in.TakeKeyword("BLOCK"))
            in.Fail("expected BLOCK");
        const std::string group = in.ParseString();
        in.ExpectBegin();
        if (group == "StringFileInfo") {
            while (!in.TakeEnd()) {
                if (!in.TakeKeyword("BLOCK"))
                    in.Fail("expected BLOCK");
                std::string blockName = in.ParseString();
                // Lower case makes "040904B0" and "040904b0" the same block, so their values are
                // merged.
                for (char& c : blockName)
                    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                auto& block = version.m_blocks[blockName];
                in.ExpectBegin();
                while (!in.TakeEnd()) {
                    if (!in.TakeKeyword("VALUE"))
                        in.Fail("expected VALUE");
                    const std::string key = in.ParseString();
                    in.ExpectPunct(",");
                    // A key repeated in a block keeps its last value.
                    block[key] = in.ParseString();
                }
            }
        } else if (group == "VarFileInfo") {
            while (!in.TakeEnd()) {
                if (!in.TakeKeyword("VALUE") || in.ParseString() != "Translation")
                    in.Fail("expected VALUE \"Translation\"");
                // Takes any number of language and code page pairs after the one name; a language
                // without its code page is an error.
                while (in.TakePunct(",")) {
                    const WORD language = in.ParseWord("language");
                    in.ExpectPunct(",");
                    const WORD codePage = in.ParseWord("code page");
                    version.m_translations.push_back({language, codePage});
                }
            }
        } else {
            in.Fail("unknown version block \"" + group + "\"");
        }
    }
    return version.Serialize();
}

// Takes the file name from the stream and resolves it with the lexer, which also gets the file the
// name stands in. The result is never empty: a miss is an error at the token.
std::string CRcCompiler::LocateFile(CRcTokenStream& in, const RcToken& at)
{
    const std::string name = in.ParseString();
    const std::string found = m_lexer->FindFile(name, at.where.file);
    if (found.empty())
        in.FailAt(at, "cannot find file \"" + name + "\"");
    // The canonical form gives one entry for a file named in several ways. It is recorded before
    // the caller opens it, so an unreadable file is listed too.
    m_filesRead.insert(std::filesystem::weakly_canonical(found).string());
    return found;
}

// Decodes the picture in both cases, so that a broken file fails here. A bitmap is rebuilt by
// toDib, while an icon keeps the file's own bytes.
QByteArray CRcCompiler::ImageFile(CRcTokenStream& in, bool bitmap)
{
    in.SkipMemoryOptions();
    const RcToken at = in.Peek();
    const std::string path = LocateFile(in, at);
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        in.FailAt(at, "cannot read \"" + path + "\"");
    const QByteArray bytes = file.readAll();
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    const QImage image = reader.read();
    if (image.isNull())
        in.FailAt(at, "\"" + path + "\" is not an image: " + reader.errorString().toStdString());
    return bitmap ? toDib(image) : bytes;
}

// The content is either a block of literals or the bytes of a named file, told apart by the next
// token.
QByteArray CRcCompiler::DataFile(CRcTokenStream& in)
{
    in.SkipMemoryOptions();
    if (in.IsKeyword("BEGIN") || in.IsPunct("{"))
        return InlineData(in);
    const RcToken at = in.Peek();
    const std::string path = LocateFile(in, at);
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        in.FailAt(at, "cannot read \"" + path + "\"");
    return file.readAll();
}

// Joins the literals without alignment or count; an empty block gives empty data.
QByteArray CRcCompiler::InlineData(CRcTokenStream& in)
{
    in.ExpectBegin();
    CRcBinary out;
    while (!in.TakeEnd()) {
        if (in.Peek().kind == RcToken::String) {
            // The string's bytes go in as they are, with no terminator added.
            out.Bytes(QByteArray::fromStdString(in.ParseString()));
        } else {
            // Read before ParseExpression consumes the token. It selects four bytes instead of
            // two: 1 is written as 01 00, or as 01 00 00 00 when long.
            const bool isLong = in.Peek().isLong;
            const long long value = in.ParseExpression();
            if (isLong)
                out.Dword(static_cast<DWORD>(value));
            else
                out.Short(value);
        }
        in.TakeOptionalComma();
    }
    return out.Data();
}
