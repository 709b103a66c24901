// CDocFile: the part of a message that stands for a document: a file the user attached, or a
// print job that came in through the fax printer.
//
// Besides the document it keeps two renditions that the fax-utility library makes of it: a fax
// image for fax transport and a plain-text file for the transports that carry text. It opens the
// document in the desktop's program, renders the renditions again when the document is newer than
// its image, answers which transports can carry it, prints the image (through the host), copies
// its own files when the message is copied and deletes them with the message. The document file
// belongs to the user and is never copied or deleted; the renditions and the second document are
// the part's own. The message owns the part.
#pragma once

#include "store/CPagePart.h"

struct DOC_RECORD
{
    std::string strName;         // display name; empty: taken from the document file
    std::string strDocFilename;  // the document; not owned
    std::string strFaxFilename;  // the fax image rendition; owned
    std::string strDocFilename2; // a second document the part owns, opened without a document
};

class CDocFile : public CPagePart
{
    KX_DECLARE_SERIAL(CDocFile)

public:
    static constexpr DWORD kType = 0x80040000;
    // Rendering failures beside the base's codes.
    static constexpr int kNoDocument = -3;
    static constexpr int kRenderFailed = -8;
    static constexpr int kUnknownType = -9;
    static constexpr int kConverterMissing = -10;

    CDocFile();
    CDocFile(const COMPONENT_IDS& ids, const DOC_RECORD& record);

    void Serialize(CArchive& ar) override;
    std::unique_ptr<CTreeObject> Clone() const override;
    void CloneInto(CTreeObject& target) const override;
    DWORD GetType() const override { return kType; }
    BOOL QueryCommand(UINT id, BOOL* enabled) override;
    // Old documents keep their paths; the renditions move with their mailbox.
    void ConvertUpgradedFiles() override;

    BOOL OnCommand(UINT id, int* result) override;
    // Renders the document's fax image and text for fax or voice transport.
    int PrepareForTransmission(DWORD transports) override;
    BOOL CannotTransport(DWORD transports) const override;
    BOOL IsTransportable(DWORD transports) const override;
    BOOL ConfirmRemove() override;
    void DeleteFiles() override;

    DOC_RECORD& GetDocRecord() { return m_DocRec; }
    void GetDocRecordCopy(DOC_RECORD& out) const { out = m_DocRec; }
    void SetDocRecord(const DOC_RECORD& record) { m_DocRec = record; }

    BOOL IsTextOutOfDate() const;
    BOOL IsFaxImageOutOfDate() const override;
    int OpenDocument();
    int OpenTextFile();

    std::string m_strTextFilename;
    DOC_RECORD m_DocRec;

protected:
    std::string Describe() const override;
    // The document, else the second document, else the image.
    std::string GetSaveSource() const override;
    const std::string& GetPagesFile() const override { return m_DocRec.strFaxFilename; }

private:
    // Opens path in the desktop's program; 0, or 1 after telling the user why it could not.
    int OpenInDesktop(const std::string& path);
    // The fax-utility library can turn the document into pages.
    bool CanRender() const;
};
