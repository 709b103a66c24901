/*
 * Turns an owner, a text and a caption id into one request for the presenter. Both public
 * functions leave the caption empty, and show settles it just before the single call to
 * ShowMessageBox.
 */
#include "uisupport/MessageBox.h"

#include "platform/resources/CResourceModuleStack.h"
#include "platform/win/ui/CWidgetWnd.h"

namespace {

std::string stringOf(UINT id)
{
    return CResourceModuleStack::Process().Current().LoadString(id).value_or(std::string());
}

std::string ownerText(CWnd* pOwner)
{
    // The title of a live Qt widget is preferred to the stored window name. pOwner must not be
    // null here, which show checks first.
    if (auto* visible = dynamic_cast<CWidgetWnd*>(pOwner); visible && visible->GetWidget())
        return visible->GetWidget()->windowTitle().toStdString();
    return pOwner->GetWindowName();
}

int show(MessageBoxRequest request, UINT nCaptionId)
{
    if (nCaptionId != 0)
        request.strCaption = stringOf(nCaptionId);
    else if (request.pOwner)
        request.strCaption = ownerText(request.pOwner);
    else
        request.strCaption = stringOf(IDS_APPLICATION_TITLE);
    return ShowMessageBox(request);
}

} // namespace

int MessageBoxId(CWnd* pOwner, UINT nTextId, UINT nCaptionId, UINT nType)
{
    return show({nTextId, stringOf(nTextId), {}, nType, pOwner}, nCaptionId);
}

int MessageBoxText(CWnd* pOwner, const std::string& strText, UINT nCaptionId, UINT nType)
{
    return show({0, strText, {}, nType, pOwner}, nCaptionId);
}
