/*
 * Picks the tree window type by exact class name, letter case included, creates it in the parent
 * and hands ownership to the caller.
 */
#include "windows/ListWindows.h"

#include "windows/CAddressTreeWnd.h"
#include "windows/CMessageWnd.h"

std::unique_ptr<CChildWnd> CreateListWindow(CAppMailboxes& mailboxes, CAppLine& line,
                                            const CAppImageLists& images,
                                            const CResourceModuleStack& resources,
                                            const QString& strClass, const QRect& rect, HWND parent,
                                            UINT nID)
{
    std::unique_ptr<CTreeWnd> window;
    if (strClass == QLatin1String("KexoraMessageWindow"))
        window = std::make_unique<CMessageWnd>(mailboxes, images, resources);
    else if (strClass == QLatin1String("KexoraAddressWindow"))
        window = std::make_unique<CAddressTreeWnd>(mailboxes, line, images, resources);
    // An unknown name leaves the pointer null, so Create is not reached. If Create fails, the
    // unique_ptr destroys the object on return.
    if (!window || !window->Create(rect, parent, nID))
        return nullptr;
    return window;
}
