/*
 * Works on the pages file that a derived part names through GetPagesFile. Counting and printing
 * read that file, while printing and the readiness test first ask IsFaxImageOutOfDate, so pages
 * the part calls stale are neither printed nor counted as ready. Rendering goes through
 * PrepareForTransmission, and a success is followed by a refresh of the owning message and the
 * mailbox windows.
 */
#include "store/CPagePart.h"

#include "platform/kxhelp/CSettings.h"
#include "store/CMessage.h"
#include "store/CStoreContext.h"
#include "store/CStoreHost.h"
#include "store/ComponentFiles.h"
#include "store/StoreFiles.h"

namespace {
constexpr int kImageList = 1;
} // namespace

CPagePart::CPagePart(int image) : m_nImage(image) {}

CPagePart::CPagePart(int image, const COMPONENT_IDS& ids) : CMsgComponent(ids), m_nImage(image) {}

void CPagePart::Refresh()
{
    m_iImageList = kImageList;
    m_iImage = m_nImage;
    DescriptionChanged();
}

CMsgComponent::TransportMasks CPagePart::GetTransportMasks() const
{
    // Everywhere, and to a voice number only with the user's consent while voice delivery is on.
    return {71, 0, Context().Host().IsVoiceDeliveryEnabled() ? DWORD{4} : DWORD{0}};
}

BOOL CPagePart::IsPrepared(DWORD transports)
{
    // Stale pages matter just for transports that need pages; for the others the base class
    // decides alone.
    if (componentfiles::NeedsPages(transports) && IsFaxImageOutOfDate())
        return FALSE;
    return CMsgComponent::IsPrepared(transports);
}

int CPagePart::GetPageCount()
{
    return storefiles::CountPages(GetPagesFile());
}

BOOL CPagePart::Print(const char* printer)
{
    if (IsFaxImageOutOfDate() || !storefiles::FileExists(GetPagesFile()))
        return FALSE;
    return Context().Views().PrintFaxPages(PrinterName(printer), GetPagesFile());
}

int CPagePart::ShowInViewer(CStoreViews::ComponentView view)
{
    Context().Views().ShowComponent(*this, view);
    MarkMessageRead(TRUE);
    return 0;
}

int CPagePart::RenderPagesOnCommand()
{
    constexpr DWORD kFax = 2;
    const int rendered = PrepareForTransmission(kFax);
    // Zero means the pages were made. A failure leaves the message and the windows as they were,
    // and a part without a message has nothing to redraw.
    if (rendered != 0) {
        ReportPrepareError(rendered, kFax);
    } else if (CMessage* message = GetMessage()) {
        message->Refresh();
        Context().Host().UpdateAllMailboxFrames();
    }
    return 0;
}

std::string CPagePart::PrinterName(const char* printer) const
{
    return printer ? std::string(printer) : Context().Settings().GetDefaultPrinter();
}
