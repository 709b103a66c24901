#include "windows/CPasswordCharEdit.h"

#include "resources/skins/SkinIds.h"

CPasswordCharEdit::CPasswordCharEdit() : CCharFilterEdit(IDS_SKIN_PASSWORD_CHARS) {}
