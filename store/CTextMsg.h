// CTextMsg: the typed-text part of a message: a rich-text file written in the viewer's editor,
// with a fax image made from it for fax transport.
//
// The fax-utility library renders the rich text into the image when the message is prepared for
// fax or a voice number, or on the user's command. The part prints its text (through the host),
// saves a copy as rich or plain text, tells whether the text is empty, copies its files when the
// message is copied and deletes them with the message. The message owns the part; the part owns
// its rich-text file and its image, and a copy of the part has files of its own.
#pragma once

#include "store/CPagePart.h"

struct TEXT_RECORD
{
    DWORD nPart = 1;      // number of the part among its message's text parts, from 1
    DWORD nPartCount = 1; // text parts of the message when this one was added
    std::string strRtfFilename;
    std::string strTifFilename; // empty while there is no image
};

class CTextMsg : public CPagePart
{
    KX_DECLARE_SERIAL(CTextMsg)

public:
    static constexpr DWORD kType = 0x80200000;
    static constexpr int kNoText = -6;
    static constexpr int kRenderFailed = -8;

    CTextMsg();
    CTextMsg(const COMPONENT_IDS& ids, const TEXT_RECORD& record);

    void Serialize(CArchive& ar) override;
    std::unique_ptr<CTreeObject> Clone() const override;
    void CloneInto(CTreeObject& target) const override;
    DWORD GetType() const override { return kType; }
    BOOL QueryCommand(UINT id, BOOL* enabled) override;
    void ConvertUpgradedFiles() override;

    BOOL OnCommand(UINT id, int* result) override;
    // Renders the text's fax image for fax or voice transport.
    int PrepareForTransmission(DWORD transports) override;
    BOOL ConfirmRemove() override;
    void DeleteFiles() override;
    // The text on the printer (null: the default printer); TRUE only when it was printed.
    BOOL Print(const char* printer) override;
    BOOL IsEmpty() override;

    TEXT_RECORD& GetTextRecord() { return m_TextRec; }
    void GetTextRecordCopy(TEXT_RECORD& out) const { out = m_TextRec; }
    void SetTextRecord(const TEXT_RECORD& record) { m_TextRec = record; }

    BOOL IsFaxImageOutOfDate() const override;
    int SaveFileAs();

    TEXT_RECORD m_TextRec;

protected:
    std::string Describe() const override;
    std::string GetSaveSource() const override { return m_TextRec.strRtfFilename; }
    const std::string& GetPagesFile() const override { return m_TextRec.strTifFilename; }
};
