/*
 * Supplies the filter edit with the skin's password character set, nothing more.
 */
#include "windows/CPasswordCharEdit.h"

#include "resources/skins/SkinIds.h"

CPasswordCharEdit::CPasswordCharEdit(const CSettings& settings, CResourceModuleStack& resources)
    : CCharFilterEdit(settings, resources, IDS_SKIN_PASSWORD_CHARS)
{
}
