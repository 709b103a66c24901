// CRequestBack: a numbered, named message whose parts are kept ready for sending by fax.
//
// The system makes request-back messages only by loading them from a mailbox file and by copying
// them; they must load, store and copy like every message. A CMessage with its own record
// (REQUESTBACK_RECORD); held by its folder.
#pragma once

#include "store/CMessage.h"

struct REQUESTBACK_RECORD
{
    DWORD dwNumber = 0;
    std::string strName;
    std::string strFileA;
    std::string strFileB;
    std::string strTextC;
    WORD wD = 0;
    std::string strTextE;
    CTime timePrepared;
    DWORD dwValueF = 0;
    std::int32_t wG = 0;
    BOOL bActive = FALSE;
    std::int32_t wH = 0;
    std::int32_t wI = 0;
};

class CRequestBack : public CMessage
{
    KX_DECLARE_SERIAL(CRequestBack)

public:
    static constexpr DWORD kType = 0x40000400;
    CRequestBack();
    CRequestBack(CStoreContext& context, const MSG_HEADER& header,
                 const REQUESTBACK_RECORD& record);

    void Serialize(CArchive& ar) override;
    std::unique_ptr<CTreeObject> Clone() const override;
    void CloneInto(CTreeObject& target) const override;
    DWORD GetType() const override { return kType; }
    void Refresh() override;
    // Old mailboxes kept these files under another data directory.
    void ConvertUpgradedFiles() override;
    // Its own commands 45300 to 45304 have enable rules and no actions.
    BOOL QueryCommand(UINT id, BOOL* enabled) override;
    // A request-back opens no viewer window.
    BOOL OpenViewer(QObject*, int, CMsgComponent*) override { return FALSE; }
    // Sound files are refused, and so are files no program of the desktop opens.
    BOOL CanOpenFile(QObject* owner, const std::string& path) override;

    // Every part is ready for the fax transport (and there is one).
    BOOL IsPrepared() const;
    // Renders the parts for the fax transport; each failure is reported to the owner when one is
    // given. Whether the message is prepared afterwards.
    BOOL PrepareForTransmission(QObject* owner);
    // The message's own mailbox becomes its originator; its viewer (none) is asked for the first
    // text part. TRUE.
    BOOL Compose(QObject* owner);

    REQUESTBACK_RECORD* GetRecord() { return &m_Record; }
    void GetRecordCopy(REQUESTBACK_RECORD& record) const { record = m_Record; }
    void SetRecord(const REQUESTBACK_RECORD& record);
    void SetNumber(DWORD number);
    void SetValue(DWORD value) { m_Record.dwValueF = value; }

protected:
    std::string Describe() const override;

private:
    REQUESTBACK_RECORD m_Record;
};
