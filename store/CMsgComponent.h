// CMsgComponent: the base of every part of a message (sound, fax image, document, typed text).
//
// Holds the ids that tie a part to its message, the busy flag of a part rendering itself for
// transport, and the three masks of transport types the part can, cannot, or only with the user's
// consent travel with. Defines what the outgoing message and the message commands ask of parts
// (prepare, count pages, print, delete files) and the part commands of the message windows (open,
// remove, save a copy). A part is a child of its message, which owns it; its data files are the
// part's own and are deleted only by DeleteFiles, never by the destructor.
#pragma once

#include "store/CTreeObject.h"

#include <functional>
#include <string>

class CMessage;
class CMailboxDoc;

struct COMPONENT_IDS
{
    DWORD dwComponentId = 0;
    DWORD dwMessageId = 0;
};

class CMsgComponent : public CTreeObject
{
    KX_DECLARE_SERIAL(CMsgComponent)

public:
    // Every part type has this bit; each kind adds its own.
    static constexpr DWORD kType = 0x80000000;
    CMsgComponent();
    explicit CMsgComponent(const COMPONENT_IDS& ids);

    void Serialize(CArchive& ar) override;
    std::unique_ptr<CTreeObject> Clone() const override;
    void CloneInto(CTreeObject& target) const override;
    DWORD GetType() const override { return kType; }
    BOOL QueryCommand(UINT id, BOOL* enabled) override;

    // Runs a part command; TRUE when handled, with its outcome in *result (-1 when not handled).
    virtual BOOL OnCommand(UINT id, int* result);
    virtual BOOL IsPrepared(DWORD transports);
    virtual int PrepareForTransmission(DWORD transports);
    virtual void ReportPrepareError(int code, DWORD transports);
    virtual int GetPageCount() { return 0; }
    // The transports the part can travel by, cannot travel by, and needs the user's consent
    // for: by its kind and the store's voice-delivery setting.
    struct TransportMasks
    {
        DWORD can = 0;
        DWORD cannot = 0;
        DWORD ask = 0;
    };
    virtual TransportMasks GetTransportMasks() const { return {}; }
    virtual BOOL CannotTransport(DWORD transports) const;
    virtual BOOL NeedsConfirmation(DWORD transports) const;
    virtual BOOL IsTransportable(DWORD transports) const;
    virtual BOOL ConfirmRemove() { return FALSE; }
    virtual void DeleteFiles() {}
    virtual BOOL Print(const char* /*printer*/) { return FALSE; }
    virtual BOOL IsEmpty() { return FALSE; }

    void SetIds(const COMPONENT_IDS& ids) { m_Ids = ids; }
    const COMPONENT_IDS& GetIds() const { return m_Ids; }
    void MarkMessageRead(BOOL read);
    int RemoveWithConfirm();
    int SaveFileAs();
    BOOL AskYesNo(const std::string& text);

    // The message that holds the part, and its open mailbox document (not opened for this).
    CMessage* GetMessage() const;
    CMailboxDoc* GetHolderMailbox() const;

    BOOL m_bBusy = FALSE;
    COMPONENT_IDS m_Ids;
    std::string m_strReserved;

protected:
    // The file that "save a copy" copies; empty for a part without one.
    virtual std::string GetSaveSource() const { return {}; }
    // Copies source to a chosen file: 0 done; cancelled; refused (same file, failed copy).
    struct SaveResults
    {
        int cancelled;
        int refused;
        bool errorSound; // the refusals sound the error sound too
    };
    // copy writes the chosen file (true when written); without it the file is copied as it is.
    using CopyFunction = std::function<bool(const std::string& source, const std::string& target)>;
    int SaveCopy(const std::string& source, UINT descriptionId, SaveResults results,
                 const CopyFunction& copy = {});
    BOOL IsInRequestBack() const;
};
