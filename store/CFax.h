// CFax: the part of a message that holds fax pages (a received fax, the cover page generated for
// an outgoing message, or a copy of either): one multi-page fax file in its mailbox's directory.
//
// Shows its page count in its label, shows its pages in the message's viewer (through the host),
// saves a copy, prints its pages (through the host) and deletes its file when the message throws
// it away. The message owns the part; the part owns its file. The call handler and the cover-page
// builder make it with its ids and then name the file with SetPath.
#pragma once

#include "store/CPagePart.h"

class CFax : public CPagePart
{
    KX_DECLARE_SERIAL(CFax)

public:
    static constexpr DWORD kType = 0x80010000;

    CFax();
    explicit CFax(const COMPONENT_IDS& ids);

    void Serialize(CArchive& ar) override;
    std::unique_ptr<CTreeObject> Clone() const override;
    void CloneInto(CTreeObject& target) const override;
    DWORD GetType() const override { return kType; }
    BOOL QueryCommand(UINT id, BOOL* enabled) override;
    void ConvertUpgradedFiles() override;

    BOOL OnCommand(UINT id, int* result) override;
    int PrepareForTransmission(DWORD transports) override;
    BOOL ConfirmRemove() override;
    void DeleteFiles() override;

    void SetPath(const std::string& path);
    int Open();
    int SaveFileAs();

    std::string m_strFaxFilename;
    BOOL m_bCoverPage = FALSE;

protected:
    std::string Describe() const override;
    std::string GetSaveSource() const override { return m_strFaxFilename; }
    const std::string& GetPagesFile() const override { return m_strFaxFilename; }
};
