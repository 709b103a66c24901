// A panel test's world: a fresh data, configuration and runtime directory, the real application
// object with its message store and resource module, and skins compiled here from rc text into
// module files that the registry names as installed skins.
#pragma once

#include "SkinFixture.h"
#include "app/CKexApp.h"
#include "app/main/AppInterfaces.h"
#include "panel/CControlPanel.h"
#include "platform/kxhelp/kxhelp.h"
#include "store/MailboxRecord.h"
#include "tests/support/CScriptedMessageBoxes.h"
#include "tests/support/TestIsolation.h"
#include "tools/kxrc/CRcCompiler.h"

#include <QDir>
#include <QFile>
#include <map>

namespace kx::test {

class PanelFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.IsReady());
        m_app = std::make_unique<CKexApp>();
        ASSERT_TRUE(m_app->InitInstance());
    }
    void TearDown() override
    {
        m_panel.reset();
        m_app->CloseMessageStore();
        m_app->ExitInstance();
        m_app.reset();
    }

    // Compiles the skin source (bitmaps named in it are written from the map first), installs
    // it under the name and makes it current.
    void InstallSkin(const std::string& name, const QByteArray& source,
                     const std::map<QString, QImage>& bitmaps, bool bCurrent = true)
    {
        const QString dir = m_dir.Path(QString::fromStdString(name));
        QDir().mkpath(dir);
        for (const auto& [file, picture] : bitmaps) {
            QImage indexed = picture.convertToFormat(QImage::Format_Indexed8,
                                                     Qt::ThresholdDither | Qt::AvoidDither);
            ASSERT_TRUE(indexed.save(dir + "/" + file, "BMP"));
        }
        QFile rc(dir + "/skin.rc");
        ASSERT_TRUE(rc.open(QIODevice::WriteOnly));
        rc.write(source);
        rc.close();
        CRcCompiler compiler({});
        auto compiled = compiler.Compile(rc.fileName().toStdString());
        ASSERT_TRUE(compiled.ok()) << (compiled.ok() ? "" : compiled.error());
        const std::string module = (dir + "/skin.kxr").toStdString();
        ASSERT_TRUE(compiler.Module().Save(module).ok());
        ASSERT_TRUE(kxhelpSetRegistryLocalString("\\CPI\\" + name, "Filename", module));
        if (bCurrent) {
            ASSERT_TRUE(kxhelpSetCurrentCpiName(name));
        }
    }

    void OpenStore() { ASSERT_TRUE(m_app->OpenMessageStore()); }

    // The default skins as the build made them, "Sleekset Advanced" current.
    static void UseDefaultSkin(const char* pszName = "Sleekset Advanced")
    {
        ASSERT_TRUE(kxhelpInstallDefaultSkins());
        ASSERT_TRUE(kxhelpSetCurrentCpiName(pszName));
    }

    void AddMailbox(DWORD id)
    {
        MAILBOX_RECORD record;
        record.idMailbox = id;
        ASSERT_EQ(m_app->CreateMailbox(record, TRUE), 0);
        ASSERT_EQ(m_app->AddMailbox(record), 0);
        m_app->CloseMailbox(id);
    }

    // The panel on the opened store, its window created.
    bool MakePanel()
    {
        m_panel = std::make_unique<CControlPanel>(PanelAppOf(*m_app));
        if (!m_panel->Create())
            return false;
        m_panel->SetCommandSinks(
            [this](UINT nID, UINT nCode) {
                m_notes.push_back({nID, nCode, 0});
            },
            [this](UINT nID) { m_commands.push_back(nID); });
        return true;
    }

    static std::optional<std::string> PanelString(std::string_view value)
    {
        return kxhelpGetRegistryUserString("\\ControlPanel", value);
    }
    static void SetPanelString(std::string_view value, std::string_view text)
    {
        ASSERT_TRUE(kxhelpSetRegistryUserString("\\ControlPanel", value, text));
    }
    static std::optional<DWORD> PanelInt(std::string_view value)
    {
        const auto bytes = kxhelpGetRegistryUserBinary("\\ControlPanel", value);
        if (!bytes || bytes->size() != 4)
            return std::nullopt;
        return DWORD((*bytes)[0]) | DWORD((*bytes)[1]) << 8 | DWORD((*bytes)[2]) << 16 |
               DWORD((*bytes)[3]) << 24;
    }
    static void SetPanelInt(std::string_view value, DWORD data)
    {
        const BYTE bytes[4] = {BYTE(data), BYTE(data >> 8), BYTE(data >> 16), BYTE(data >> 24)};
        ASSERT_TRUE(kxhelpSetRegistryUserBinary("\\ControlPanel", value, bytes));
    }

    TestIsolation m_dir; // fresh data, configuration and runtime directories for each test
    std::unique_ptr<CKexApp> m_app;
    CScriptedMessageBoxes m_boxes;
    std::unique_ptr<CControlPanel> m_panel;
    std::vector<Notification> m_notes;
    std::vector<UINT> m_commands;
};

} // namespace kx::test
