// A dialog template resource, parsed and checked.
//
// The payload is the standard binary dialog template (not the extended form), little-endian:
//   header: style, extended style (DWORDs), item count (WORD), x, y, cx, cy (16-bit); menu,
//           window class and title as variable fields; with DS_SETFONT the point size (WORD) and
//           the typeface (string);
//   items:  each on a 4-byte boundary counted from the template's start: style, extended style
//           (DWORDs), x, y, cx, cy (16-bit), control id (WORD), window class and text as
//           variable fields, then the creation data: a WORD n, 0 for none, else n bytes
//           counting that WORD.
// A variable field is a WORD 0 (empty), 0xFFFF and an ordinal WORD, or a zero-terminated UTF-16
// string. Class ordinals 0x0080-0x0085 name the predefined classes.
//
// Parse checks every length, count and string against the data and refuses a template that does
// not fit (templates come from module files, which may be damaged); a parsed template holds
// copies and no pointer into the data. The dialog-template reader and the dialog base build
// windows from it.
#pragma once

#include "platform/base/Result.h"
#include "platform/base/WinTypes.h"
#include "platform/resources/ResourceError.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

constexpr DWORD DS_SETFONT = 0x40;

// A variable field: empty, an ordinal, or a text.
struct DialogField
{
    std::optional<WORD> ordinal;
    QString text;

    bool IsEmpty() const { return !ordinal && text.isEmpty(); }
};

struct DialogItem
{
    DWORD style = 0;
    DWORD exStyle = 0;
    std::int16_t x = 0, y = 0, cx = 0, cy = 0;
    WORD id = 0;
    DialogField windowClass;
    DialogField text;
    QByteArray creationData; // without its length WORD

    // The class name; the predefined class's name ("STATIC") for an ordinal.
    QString ClassName() const;
};

class CDialogTemplate
{
public:
    static kx::Result<CDialogTemplate, ResourceFault> Parse(const QByteArray& data);
    // "BUTTON", "EDIT", "STATIC", "LISTBOX", "SCROLLBAR", "COMBOBOX" for 0x0080-0x0085, else
    // nullptr.
    static const char* PredefinedClassName(WORD ordinal);
    // The ordinal of a predefined class name (any case), 0 for other names.
    static WORD PredefinedClassOrdinal(const QString& name);

    DWORD m_dwStyle = 0;
    DWORD m_dwExStyle = 0;
    std::int16_t m_x = 0, m_y = 0, m_cx = 0, m_cy = 0;
    DialogField m_menu;
    DialogField m_windowClass;
    QString m_strTitle;
    bool m_bHasFont = false;
    WORD m_wPointSize = 0;
    QString m_strTypeface;
    std::vector<DialogItem> m_items;
};
