// CPagePart: the base of the parts of a message that travel as fax pages (a fax, a document, typed
// text).
//
// Each keeps its pages in one fax image file in its mailbox. The base does what the three do alike:
// their icon and label, the transports pages travel by, the page count, showing the part in the
// message's viewer, printing the pages (through the host), and rendering the pages again on the
// user's command. A part whose pages are rendered from a source of its own says when they are
// older than the source; such pages are not ready for fax or voice transport until they are made
// again. The message owns the part.
#pragma once

#include "store/CMsgComponent.h"
#include "store/CStoreViews.h"

class CPagePart : public CMsgComponent
{
public:
    void Refresh() override;
    TransportMasks GetTransportMasks() const override;
    BOOL IsPrepared(DWORD transports) override;
    int GetPageCount() override;
    // The pages on the printer (null: the default printer); FALSE without printing while there
    // are none or they are out of date.
    BOOL Print(const char* printer) override;

    // Whether the pages are older than the source they are rendered from (never for a part
    // without one).
    virtual BOOL IsFaxImageOutOfDate() const { return FALSE; }

protected:
    // image: the part's icon in the message windows' image list.
    explicit CPagePart(int image);
    CPagePart(int image, const COMPONENT_IDS& ids);

    // The fax image file that holds the pages; empty while there is none.
    virtual const std::string& GetPagesFile() const = 0;

    // Shows the part in the message's viewer as view and marks its message read; 0.
    int ShowInViewer(CStoreViews::ComponentView view);
    // The render command: prepares the part for fax, reports a failure, or shows the new pages
    // in the message's label and the mailbox windows; 0.
    int RenderPagesOnCommand();
    // The named printer, or the default printer for null.
    std::string PrinterName(const char* printer) const;

private:
    int m_nImage;
};
