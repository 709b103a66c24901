// The phone panel's list windows, made for its skin items by class name: "KexoraMessageWindow"
// (CMessageWnd) and "KexoraAddressWindow" (CAddressTreeWnd), on the mailboxes they open and
// show, the line whose numbers the address list dials, with the shared images of their rows and
// the resource modules their texts come from.
// Start-up hands CreateListWindow to the panel as its list-window factory.
#pragma once

#include "platform/win/ui/CChildWnd.h"

#include <QRect>
#include <QString>
#include <memory>

class CAppImageLists;
class CAppLine;
class CAppMailboxes;
class CResourceModuleStack;

// The created window, visible at the rectangle in the parent; null for another class name or a
// window that could not be made.
std::unique_ptr<CChildWnd> CreateListWindow(CAppMailboxes& mailboxes, CAppLine& line,
                                            const CAppImageLists& images,
                                            const CResourceModuleStack& resources,
                                            const QString& strClass, const QRect& rect, HWND parent,
                                            UINT nID);
