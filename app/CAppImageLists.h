// CAppImageLists: the application's six shared 16-pixel image lists, lent to the tree and list
// controls of the windows and the panel. CKexApp implements it; a test lends its own or none.
#pragma once

class CImageList;

class CAppImageLists
{
public:
    virtual ~CAppImageLists() = default;

    // The list of a kind (0 to 5), or null when it is not loaded.
    virtual const CImageList* GetImageList(int nKind) const = 0;
};
