// CFax: the fax-image part of a message, one multi-page TIFF file in its mailbox's directory.
//
// A received fax (made by the call handler), the cover page generated for an outgoing message
// (marked m_bCoverPage), or a copy of either. It labels itself with its page count, opens its
// pages in the message's viewer, saves a copy, prints through the store services, and deletes
// its file only in DeleteFiles. The message owns the part; the part owns the file.
#pragma once

#include "store/CMsgComponent.h"

class CFax : public CMsgComponent
{
    KX_DECLARE_SERIAL(CFax)

public:
    static constexpr UINT kCmdOpen = 45204;
    static constexpr UINT kCmdOpenPages = 45701;

    CFax();
    explicit CFax(const COMPONENT_IDS& ids);

    void Serialize(CArchive& ar) override;
    std::unique_ptr<CTreeObject> Clone() const override;
    DWORD GetType() const override { return 0x80010000; }
    BOOL QueryCommand(UINT id, BOOL* enabled) override;
    void Refresh() override;

    BOOL OnCommand(UINT id, int* result) override;
    int PrepareForTransmission(DWORD transports) override;
    int GetPageCount() override;
    BOOL ConfirmRemove() override;
    void DeleteFiles() override;
    BOOL Print(const char* printer) override;

    void SetPath(const std::string& path);
    int Open();

    std::string m_strFaxFilename;
    BOOL m_bCoverPage = FALSE;

protected:
    std::string GetSaveSource() const override { return m_strFaxFilename; }

private:
    void SetTransportMasks();
};
