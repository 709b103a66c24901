// Compiles a DIALOG or DIALOGEX statement into the standard binary dialog template.
//
// Both forms are written as the standard (not extended) template that the dialog-template
// reader reads: DIALOGEX's help ids and font weight, italic flag and character set are accepted
// and dropped. A FONT statement adds DS_SETFONT; CAPTION adds WS_CAPTION. Control statements
// take the default styles of their kind (PUSHBUTTON: BS_PUSHBUTTON | WS_TABSTOP, ...), always
// with WS_CHILD | WS_VISIBLE; a style given in the source adds to them and NOT takes bits away.
// The predefined class names become their ordinals 0x0080-0x0085.
#pragma once

#include "tools/kxrc/CRcTokenStream.h"

#include <QByteArray>

class CRcDialogCompiler
{
public:
    // Called with the stream just behind the DIALOG or DIALOGEX keyword.
    static QByteArray Compile(CRcTokenStream& in, bool extended);
};
