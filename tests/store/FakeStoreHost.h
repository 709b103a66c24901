// A recording stand-in for the application around the message store, and a test fixture that
// gives each test a fresh data and configuration directory with the fake installed.
#pragma once

#include "store/CMailboxData.h"
#include "store/CMailboxIndex.h"
#include "store/CStoreHost.h"

#include <QByteArray>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <vector>

class FakeStoreHost : public CStoreHost
{
public:
    FakeStoreHost();

    CMailboxData& GetMailboxData() override { return *m_pData; }
    CMailboxIndex& GetMailboxIndex() override { return *m_pIndex; }
    bool IsUpgradingMailboxes() const override { return m_bUpgrading; }
    std::string LoadString(UINT id) override;
    std::string GetCurrentCountryCode() override { return m_strCountry; }
    std::string GetCurrentCityCode() override { return m_strCity; }
    int GetOutgoingLineIndex() override { return 1; }
    void MarkMailboxModified(DWORD mailboxId, MarkMode mode) override;
    MessageLookup FindMessageInOpenMailbox(DWORD mailboxId, DWORD messageId) override;
    void UpdateAllMailboxFrames() override { ++m_nFrameUpdates; }
    std::optional<std::string> GetDefaultCoverPageFile(DWORD mailboxId) override;
    DiskFullChoice AskAfterDiskFull() override;
    void ReportSaveFailure(const StoreFileError& error) override;

    std::unique_ptr<CMailboxData> m_pData;
    std::unique_ptr<CMailboxIndex> m_pIndex;
    bool m_bUpgrading = false;
    std::map<UINT, std::string> m_Strings;
    std::string m_strCountry = "1";
    std::string m_strCity = "206";
    MessageLookup m_lookup = MessageLookup::NotFound;
    std::vector<std::pair<DWORD, MarkMode>> m_Marks;
    std::vector<StoreFileError> m_SaveFailures;
    int m_nFrameUpdates = 0;
    int m_nDiskFullQuestions = 0;
    int m_nRetriesAllowed = 0; // answers Retry this often after a full disk, then GiveUp
};

class StoreTest : public testing::Test
{
protected:
    StoreTest();
    ~StoreTest() override;

    QString DataPath(const QString& name) const { return m_dir.filePath(name); }
    static QByteArray ReadFile(const QString& path);
    static void WriteFile(const QString& path, const QByteArray& bytes);

    QTemporaryDir m_dir;
    std::unique_ptr<FakeStoreHost> m_host;
};

// What a storing archive writes.
QByteArray StoredBytes(const std::function<void(CArchive&)>& write);
QByteArray StoredBytes(CObject& object);

// Little-endian pieces for writing fixtures out by hand.
QByteArray W(unsigned value);
QByteArray DW(unsigned value);
// A string with its one-byte length prefix.
QByteArray S(const char* text);
