// The mailbox-properties sheet's world: mailbox 7 ("Anna") in the real mailbox manager, the
// installation's default cover page, and the sheet run on it as the user meets it.
#pragma once

#include "SettingsFixture.h"
#include "SheetDriver.h"
#include "app/main/AppInterfaces.h"
#include "platform/kxhelp/kxhelp.h"
#include "platform/registry/CRegistry.h"
#include "settings/CMailboxPropertySheet.h"
#include "store/CMailboxDoc.h"

#include <QDir>
#include <QFile>

class MailboxSheetTest : public SettingsTest
{
protected:
    void SetUp() override
    {
        SettingsTest::SetUp();
        // The installation's cover pages; a new mailbox starts with the default one.
        const QString covers = m_dir.Path("covers");
        QDir().mkpath(covers);
        m_strCoverPage = (covers + "/Default Cover Page.kxp").toStdString();
        QFile(QString::fromStdString(m_strCoverPage)).open(QIODevice::WriteOnly);
        ASSERT_TRUE(kxhelpSetRegistryLocalString("", "DefaultCoverPageDir", covers.toStdString()));
        MAILBOX_RECORD record;
        record.idMailbox = 7;
        ASSERT_EQ(m_app->CreateMailbox(record, TRUE), 0);
        record.strUserName = "Anna";
        ASSERT_EQ(m_app->AddMailbox(record), 0);
        m_doc = m_app->OpenMailbox(7, FALSE);
        ASSERT_NE(m_doc, nullptr);
        MAILBOX_OWNER owner = m_doc->GetOwner();
        owner.strName = "Anna Berg";
        owner.strEmail = "anna@example.org";
        m_doc->SetOwner(owner);
    }
    void TearDown() override
    {
        if (m_doc)
            m_app->CloseMailbox(7);
        SettingsTest::TearDown();
    }
    INT_PTR RunMailboxSheet(const std::function<void(SheetDriver&)>& script)
    {
        return RunModalSheet(
            [&] {
                return CMailboxPropertySheet::ShowProperties(nullptr, *m_doc, SettingsAppOf(*m_app))
                           ? IDOK
                           : IDCANCEL;
            },
            script);
    }
    // The sheet opened on the page with that caption; the script runs there.
    INT_PTR RunOnPage(const QString& caption, const std::function<void(SheetDriver&)>& script)
    {
        return RunMailboxSheet([&](SheetDriver& sheet) {
            ASSERT_TRUE(sheet.Page(caption));
            script(sheet);
        });
    }
    // OK on the page shown: the message it gave (0: none) and whether the sheet closed.
    std::pair<UINT, bool> Ok(SheetDriver& sheet)
    {
        const std::size_t before = m_boxes.Shown().size();
        sheet.Click(IDOK);
        const UINT id = m_boxes.Shown().size() > before ? m_boxes.Shown().back().nTextId : 0;
        return {id, !sheet.IsOpen()};
    }
    // Another mailbox in the index, closed again.
    void AddMailbox(DWORD id, const std::string& name)
    {
        MAILBOX_RECORD record;
        record.idMailbox = id;
        ASSERT_EQ(m_app->CreateMailbox(record, TRUE), 0);
        record.strUserName = name;
        ASSERT_EQ(m_app->AddMailbox(record), 0);
    }
    // Closes the mailbox and reads it again from its file.
    CMailboxDoc& Reload()
    {
        m_app->CloseMailbox(7);
        m_doc = m_app->OpenMailbox(7, FALSE);
        EXPECT_NE(m_doc, nullptr);
        return *m_doc;
    }
    static void Owner(const std::vector<std::pair<const char*, const char*>>& values)
    {
        auto registry = kx::CRegistry::open(kx::Hive::Machine);
        ASSERT_TRUE(registry);
        for (const auto& [name, value] : values)
            ASSERT_TRUE(registry.value()->setString(
                "SOFTWARE\\Marbek Corporation\\User Registration", name, value));
    }

    CMailboxDoc* m_doc = nullptr;
    std::string m_strCoverPage;
};
