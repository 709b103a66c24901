// CPasswordCharEdit: the character-filter edit of the password dialog, with the skin's set of
// characters a password may hold.
#pragma once

#include "windows/CCharFilterEdit.h"

class CResourceModuleStack;
class CSettings;

class CPasswordCharEdit : public CCharFilterEdit
{
public:
    CPasswordCharEdit(const CSettings& settings, CResourceModuleStack& resources);
};
