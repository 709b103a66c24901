// The help of the message viewer's commands (command id, help context id, ended by a zero pair),
// which the viewer and its fax and text windows answer for F1 on a menu command.
#pragma once

#include "platform/base/WinTypes.h"

inline constexpr DWORD kViewerHelpIds[] = {
    45205, 284,   45008, 285,   45202, 286,   45203, 287,   45204, 288,   45207, 289, 45208,
    291,   45206, 290,   59392, 293,   59393, 294,   57666, 295,   57667, 296,   0,   0};
// The help topic of the viewer window itself.
inline constexpr DWORD kViewerHelpContext = 98;
