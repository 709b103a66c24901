// CControlTable: the static table of the panel's control ids. Per id it says what a skin
// template cannot: the cell grid of the control's bitmap and, for an alias, the control the alias
// stands for; at run time it holds each control's tooltip text (at most 127 characters), filled
// from the skin and kept for the process.
#pragma once

#include "platform/base/WinTypes.h"

#include <array>
#include <span>
#include <string>

struct CONTROL_ROW
{
    int id;
    int linkedId;
    int columns;
    int rows;
    char text[128];
};

class CControlTable
{
public:
    static constexpr std::size_t kRowCount = 156;
    static constexpr std::size_t kMaxText = 127;

    // The row of the id, or null.
    static CONTROL_ROW* Find(int id);
    static std::span<CONTROL_ROW> Rows();
    // Stores the text cut to 127 characters.
    static void SetText(CONTROL_ROW& row, const std::string& text);
};
