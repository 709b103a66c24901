/*
 * Parses one dialog statement from the token stream and only afterwards writes the binary
 * template. The order matters, because the template puts the control count and the DS_SETFONT bit
 * ahead of the controls and font data they describe, and both are known only when parsing is done.
 * Compile reads the frame rectangle and the options, then finds each control keyword in a table
 * whose form tells parseControl which operands to expect. Syntax errors leave through the stream's
 * Fail and FailAt, so a caller gets either a whole template or none.
 */
#include "tools/kxrc/CRcDialogCompiler.h"

#include "platform/resources/CDialogTemplate.h"
#include "tools/kxrc/CRcBinary.h"
#include "tools/kxrc/CRcSymbols.h"

#include <optional>
#include <vector>

namespace {

constexpr DWORD kChildVisible = 0x40000000 | 0x10000000; // WS_CHILD | WS_VISIBLE
constexpr DWORD kTabStop = 0x00010000;
constexpr DWORD kGroup = 0x00020000;
constexpr DWORD kBorder = 0x00800000;
constexpr DWORD kCaption = 0x00C00000;
constexpr DWORD kDefaultDialogStyle = 0x80000000 | 0x00800000 | 0x00080000; // POPUP|BORDER|SYSMENU

enum class Form
{
    Text,
    Id,
    Icon,
    Control
};

// One row per control keyword. The form selects the operand order in parseControl; the class and
// style are what the control has before any style in the source is applied.
struct ControlKind
{
    const char* keyword;
    Form form;
    WORD classOrdinal;
    DWORD defaultStyle;
};

constexpr WORD kButton = 0x80, kEdit = 0x81, kStatic = 0x82, kListBox = 0x83, kScrollBar = 0x84,
               kComboBox = 0x85;

// The low bits are the style of the control's own class, the rest are window styles. For example,
// a CHECKBOX with no style in the source gets 0x50000000 | 0x00010000 | 0x2 = 0x50010002. CONTROL
// has zeros here because its class and style come from the statement itself.
constexpr ControlKind kKinds[] = {
    {"LTEXT", Form::Text, kStatic, 0x0 | kGroup},
    {"RTEXT", Form::Text, kStatic, 0x2 | kGroup},
    {"CTEXT", Form::Text, kStatic, 0x1 | kGroup},
    {"PUSHBUTTON", Form::Text, kButton, 0x0 | kTabStop},
    {"DEFPUSHBUTTON", Form::Text, kButton, 0x1 | kTabStop},
    {"CHECKBOX", Form::Text, kButton, 0x2 | kTabStop},
    {"AUTOCHECKBOX", Form::Text, kButton, 0x3 | kTabStop},
    {"RADIOBUTTON", Form::Text, kButton, 0x4},
    {"STATE3", Form::Text, kButton, 0x5 | kTabStop},
    {"AUTO3STATE", Form::Text, kButton, 0x6 | kTabStop},
    {"GROUPBOX", Form::Text, kButton, 0x7},
    {"AUTORADIOBUTTON", Form::Text, kButton, 0x9},
    {"EDITTEXT", Form::Id, kEdit, 0x0 | kBorder | kTabStop},
    {"LISTBOX", Form::Id, kListBox, 0x1 | kBorder},
    {"COMBOBOX", Form::Id, kComboBox, 0x1 | kTabStop},
    {"SCROLLBAR", Form::Id, kScrollBar, 0x0},
    {"ICON", Form::Icon, kStatic, 0x3},
    {"CONTROL", Form::Control, 0, 0},
};

// A parsed control, kept until the count is known. When textOrdinal is set it is written in place
// of text. Compile also borrows an Item to hold the dialog's own rectangle.
struct Item
{
    DWORD style = 0, exStyle = 0;
    long long x = 0, y = 0, cx = 0, cy = 0;
    WORD id = 0;
    WORD classOrdinal = 0; // 0: className
    std::string className;
    std::optional<WORD> textOrdinal;
    std::string text;
};

// The range is that of a signed 16-bit field, which is how the template stores positions and
// sizes. Checking here gives an error at the source token instead of a silently cut value: 32767
// passes, 32768 does not.
long long coordinate(CRcTokenStream& in)
{
    const RcToken& at = in.Peek();
    const long long value = in.ParseExpression();
    if (value < -32768 || value > 32767)
        in.FailAt(at, "coordinate " + std::to_string(value) + " does not fit 16 bits");
    return value;
}

void rectangle(CRcTokenStream& in, Item& item, bool optionalSize)
{
    item.x = coordinate(in);
    in.ExpectPunct(",");
    item.y = coordinate(in);
    // Without a comma after y the size stays 0 by 0. A comma always starts the size, so a style
    // can follow only when both cx and cy are given.
    if (optionalSize && !in.IsPunct(","))
        return;
    in.ExpectPunct(",");
    item.cx = coordinate(in);
    in.ExpectPunct(",");
    item.cy = coordinate(in);
}

// The text of a control: a string, or a number or name that becomes an ordinal (icons).
void controlText(CRcTokenStream& in, Item& item)
{
    if (in.Peek().kind == RcToken::String) {
        item.text = in.ParseString();
        return;
    }
    const CResourceName name = in.ParseName();
    if (name.IsOrdinal())
        item.textOrdinal = name.Ordinal();
    else
        item.text = name.Text();
}

// Optional ", style [, exstyle [, help id]]" behind a control.
void trailingStyles(CRcTokenStream& in, Item& item, DWORD defaults, bool extended)
{
    // Each level is optional but needs the one before it. With no style the defaults stand
    // unchanged; otherwise ParseStyle starts from them, so NOT WS_TABSTOP turns a push button's
    // 0x50010000 into 0x50000000.
    item.style = defaults;
    if (!in.TakePunct(","))
        return;
    item.style = in.ParseStyle(defaults);
    if (!in.TakePunct(","))
        return;
    item.exStyle = static_cast<DWORD>(in.ParseExpression());
    // In a plain DIALOG this comma is left in the stream, where the control loop rejects it as not
    // being a control statement.
    if (extended && in.TakePunct(","))
        in.ParseExpression(); // help id: not part of the standard template
}

// Expects the keyword to be consumed already. Members that a form doesn't read keep their initial
// values, so an EDITTEXT is written with an empty text.
Item parseControl(CRcTokenStream& in, const ControlKind& kind, bool extended)
{
    Item item;
    item.classOrdinal = kind.classOrdinal;
    switch (kind.form) {
    case Form::Text:
        controlText(in, item);
        in.ExpectPunct(",");
        item.id = in.ParseWord("control id");
        in.ExpectPunct(",");
        rectangle(in, item, false);
        trailingStyles(in, item, kChildVisible | kind.defaultStyle, extended);
        break;
    case Form::Id:
        item.id = in.ParseWord("control id");
        in.ExpectPunct(",");
        rectangle(in, item, false);
        trailingStyles(in, item, kChildVisible | kind.defaultStyle, extended);
        break;
    case Form::Icon:
        controlText(in, item);
        in.ExpectPunct(",");
        item.id = in.ParseWord("control id");
        in.ExpectPunct(",");
        rectangle(in, item, true);
        trailingStyles(in, item, kChildVisible | kind.defaultStyle, extended);
        break;
    // Here class and style stand before the rectangle and the style is mandatory, so
    // trailingStyles can't be used. The style starts from child and visible only, without a tab
    // stop or group bit.
    case Form::Control: {
        controlText(in, item);
        in.ExpectPunct(",");
        item.id = in.ParseWord("control id");
        in.ExpectPunct(",");
        const RcToken& classToken = in.Peek();
        if (classToken.kind == RcToken::String || classToken.kind == RcToken::Identifier) {
            in.Next();
            item.classOrdinal =
                CDialogTemplate::PredefinedClassOrdinal(QString::fromStdString(classToken.text));
            // An ordinal of 0 means the class is not a predefined one. A string is then kept as
            // the class name, while a bare identifier is an error, which catches misspelt
            // predefined names.
            if (item.classOrdinal == 0) {
                if (classToken.kind == RcToken::Identifier)
                    in.FailAt(classToken, "unknown control class " + classToken.text +
                                              " (write other classes as strings)");
                item.className = classToken.text;
            }
        } else {
            in.Fail("expected a control class");
        }
        in.ExpectPunct(",");
        item.style = in.ParseStyle(kChildVisible);
        in.ExpectPunct(",");
        rectangle(in, item, false);
        if (in.TakePunct(",")) {
            item.exStyle = static_cast<DWORD>(in.ParseExpression());
            if (extended && in.TakePunct(","))
                in.ParseExpression();
        }
        break;
    }
    }
    return item;
}

// Encodes the menu or class of the dialog: a single 0 word for none, 0xFFFF and the ordinal for a
// number, or the name as a string.
void field(CRcBinary& out, const std::optional<CResourceName>& name)
{
    if (!name) {
        out.Word(0);
    } else if (name->IsOrdinal()) {
        out.Word(0xFFFF);
        out.Word(name->Ordinal());
    } else {
        out.WideString(name->Text());
    }
}

} // namespace

QByteArray CRcDialogCompiler::Compile(CRcTokenStream& in, bool extended)
{
    in.SkipMemoryOptions();
    Item frame;
    rectangle(in, frame, false);
    if (extended && in.TakePunct(","))
        in.ParseExpression(); // help id

    std::optional<DWORD> style;
    DWORD exStyle = 0;
    std::optional<std::string> caption;
    std::optional<std::pair<WORD, std::string>> font;
    std::optional<CResourceName> menu;
    std::optional<CResourceName> windowClass;
    // Options may come in any order, and a repeated one replaces the earlier value. The end of the
    // source matches no option, so an unfinished dialog ends in the error below.
    while (!in.IsKeyword("BEGIN") && !in.IsPunct("{")) {
        if (in.TakeKeyword("STYLE")) {
            style = in.ParseStyle(0);
        } else if (in.TakeKeyword("EXSTYLE")) {
            exStyle = static_cast<DWORD>(in.ParseExpression());
        } else if (in.TakeKeyword("CAPTION")) {
            caption = in.ParseString();
        } else if (in.TakeKeyword("FONT")) {
            const WORD points = in.ParseWord("point size");
            in.ExpectPunct(",");
            font = std::make_pair(points, in.ParseString());
            // DIALOGEX: weight, italic, character set; the standard template has no room.
            while (in.TakePunct(","))
                in.ParseExpression();
        } else if (in.TakeKeyword("MENU")) {
            menu = in.ParseName();
        } else if (in.TakeKeyword("CLASS")) {
            windowClass = in.ParseName();
        } else if (in.TakeKeyword("LANGUAGE")) {
            // The values of LANGUAGE, CHARACTERISTICS and VERSION are parsed only to move past
            // them; none has a place in the template.
            in.ParseExpression();
            in.ExpectPunct(",");
            in.ParseExpression();
        } else if (in.TakeKeyword("CHARACTERISTICS") || in.TakeKeyword("VERSION")) {
            in.ParseExpression();
        } else {
            in.Fail("expected a dialog option or BEGIN");
        }
    }
    in.ExpectBegin();
    std::vector<Item> items;
    while (!in.TakeEnd()) {
        const ControlKind* kind = nullptr;
        for (const ControlKind& candidate : kKinds)
            if (in.IsKeyword(candidate.keyword))
                kind = &candidate;
        // Relies on Fail not returning, since kind is dereferenced below.
        if (!kind)
            in.Fail("expected a control statement or END");
        in.Next();
        items.push_back(parseControl(in, *kind, extended));
        // The template holds the count in 16 bits.
        if (items.size() > 0xFFFF)
            in.Fail("too many controls");
    }

    // The default applies only when there is no STYLE; a STYLE starts from 0 and replaces it
    // entirely. CAPTION adds its bits afterwards, so NOT WS_CAPTION in STYLE can't remove them.
    DWORD dialogStyle = style.value_or(kDefaultDialogStyle);
    if (caption)
        dialogStyle |= kCaption;
    // A reader uses this bit to decide whether a point size and face name follow the caption. It
    // must match what is written below, so it is cleared when STYLE sets it without a FONT.
    if (font)
        dialogStyle |= DS_SETFONT;
    else
        dialogStyle &= ~DS_SETFONT;

    CRcBinary out;
    out.Dword(dialogStyle);
    out.Dword(exStyle);
    out.Word(static_cast<unsigned>(items.size()));
    out.Short(frame.x);
    out.Short(frame.y);
    out.Short(frame.cx);
    out.Short(frame.cy);
    field(out, menu);
    field(out, windowClass);
    out.WideString(caption.value_or(""));
    if (font) {
        out.Word(font->first);
        out.WideString(font->second);
    }
    for (const Item& item : items) {
        // Each control must start on a 4-byte boundary. The strings before it have varying
        // lengths, so after 26 bytes, for example, 2 bytes of padding are needed.
        out.Align4();
        out.Dword(item.style);
        out.Dword(item.exStyle);
        out.Short(item.x);
        out.Short(item.y);
        out.Short(item.cx);
        out.Short(item.cy);
        out.Word(item.id);
        if (item.classOrdinal) {
            out.Word(0xFFFF);
            out.Word(item.classOrdinal);
        } else {
            out.WideString(item.className);
        }
        if (item.textOrdinal) {
            out.Word(0xFFFF);
            out.Word(*item.textOrdinal);
        } else {
            out.WideString(item.text);
        }
        out.Word(0); // no creation data
    }
    return out.Data();
}
