/*
 * Carries settings from the configuration and the mailboxes into a modal wizard and back again.
 * Run calls Fill, shows the wizard and then calls Apply, or only RepairMissingLine when the wizard
 * returns a negative result. Fill must come before Apply, because it records the line name and the
 * mailbox count from before the run: the first tells whether the line must be reopened, the second
 * separates existing mailboxes from new ones. Apply writes the configuration and the mailboxes
 * before it touches the line, the panel and finally the skin.
 */
#include "settings/CSetupWizardCommand.h"

#include "app/CAppLine.h"
#include "app/CAppLineCaps.h"
#include "app/CAppMailboxes.h"
#include "app/CAppShell.h"
#include "app/CAppSkins.h"
#include "platform/kxhelp/CSettings.h"
#include "platform/resources/CResourceModule.h"
#include "platform/resources/CResourceModuleStack.h"
#include "platform/win/WinApi.h"
#include "resources/module/OptionsIds.h"
#include "resources/module/ResourceIds.h"
#include "resources/module/SetupIds.h"
#include "settings/CKxWizard.h"
#include "settings/CSetupWizardHost.h"
#include "settings/SystemName.h"
#include "store/CMailboxData.h"
#include "store/CMailboxDoc.h"
#include "store/CMailboxIndex.h"
#include "store/MailboxRecord.h"
#include "uisupport/ErrorLog.h"
#include "uisupport/MessageBox.h"

#include <QString>
#include <algorithm>

namespace {

constexpr const char* kControlPanelKey = "\\ControlPanel";
constexpr const char* kRegistrationKey = "SOFTWARE\\Marbek Corporation\\User Registration";
constexpr int kLine = 1;

// A 4-byte switch of the user's "\ControlPanel" key: nullopt when absent.
std::optional<bool> UserSwitch(const CSettings& settings, const char* name)
{
    const auto bytes = settings.GetRegistryUserBinary(kControlPanelKey, name);
    if (!bytes)
        return std::nullopt;
    // One non-zero byte is enough: 00 00 01 00 is true, while four zero bytes or an empty value
    // give false.
    return std::any_of(bytes->begin(), bytes->end(), [](BYTE b) { return b != 0; });
}

std::string DefaultFile(const CSettings& settings, const std::string& stored, const char* name)
{
    // A stored path is returned without checking that the file exists. Otherwise the name is
    // joined to the default directory with exactly one added slash where needed: "/data" gives
    // "/data/" plus the name, and an empty directory gives the bare name.
    if (!stored.empty())
        return stored;
    std::string directory = settings.GetDefaultDirectory();
    if (!directory.empty() && directory.back() != '/')
        directory += '/';
    return directory + name;
}

bool SameSkin(const std::string& a, const std::string& b)
{
    return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
}

// The owner texts of a record and of a mailbox's owner details, field by field.
struct OwnerField
{
    std::string CKxWizMBInfo::*info;
    std::string MAILBOX_OWNER::*owner;
};

// Drives both directions: FillMailboxes copies owner to record, ApplyMailboxes record to owner. An
// owner text without a row here is not offered to the wizard, and keeps its stored value.
constexpr OwnerField kOwnerFields[] = {
    {&CKxWizMBInfo::m_strUserName, &MAILBOX_OWNER::strName},
    {&CKxWizMBInfo::m_strTitle, &MAILBOX_OWNER::strTitle},
    {&CKxWizMBInfo::m_strCompany, &MAILBOX_OWNER::strCompany},
    {&CKxWizMBInfo::m_strFaxNumber, &MAILBOX_OWNER::strFax},
    {&CKxWizMBInfo::m_strVoiceNumber, &MAILBOX_OWNER::strVoice},
    {&CKxWizMBInfo::m_strAddress, &MAILBOX_OWNER::strAddress},
    {&CKxWizMBInfo::m_strEmailAddress, &MAILBOX_OWNER::strEmail},
    {&CKxWizMBInfo::m_strFirstName, &MAILBOX_OWNER::strFirstName},
    {&CKxWizMBInfo::m_strLastName, &MAILBOX_OWNER::strLastName},
    {&CKxWizMBInfo::m_strStreet, &MAILBOX_OWNER::strStreet},
    {&CKxWizMBInfo::m_strCity, &MAILBOX_OWNER::strCity},
    {&CKxWizMBInfo::m_strZipCode, &MAILBOX_OWNER::strZipCode},
    {&CKxWizMBInfo::m_strApartment, &MAILBOX_OWNER::strApartment},
    {&CKxWizMBInfo::m_strState, &MAILBOX_OWNER::strState},
    {&CKxWizMBInfo::m_strCountry, &MAILBOX_OWNER::strCountry},
};

} // namespace

CSetupWizardCommand::CSetupWizardCommand(const CSettingsApp& app, CAppSkins& skins,
                                         CAppShell& shell, CSetupWizardHost* host)
    : m_app(app), m_skins(skins), m_shell(shell), m_pHost(host)
{
}

void CSetupWizardCommand::Run()
{
    {
        // The inner scope destroys the wizard before the request for the advanced skin is cleared.
        // That request must last until then, because Fill reads it.
        CKxWizard wizard(m_pHost ? m_pHost->GetPanelWindow() : nullptr, m_app, m_pHost);
        Fill(wizard);
        if (wizard.DoModal() < 0)
            RepairMissingLine();
        else
            Apply(wizard);
    }
    m_skins.ClearAdvancedSkinWizard();
}

void CSetupWizardCommand::Fill(CKxWizard& wizard)
{
    CSettings& settings = m_app.settings;
    // The stored switch says "disable", so it is inverted; when present it overrides what the
    // line's capabilities say.
    if (const auto disabled = UserSwitch(settings, "DisableCallerID"))
        wizard.m_bCallerIDAvailable = !*disabled;
    else
        wizard.m_bCallerIDAvailable = m_app.caps.IsCallerIdEnabled();
    // When the switch is absent, the wizard's own default stands.
    if (const auto disabled = UserSwitch(settings, "DisableTelDevSel"))
        wizard.m_bTelDeviceSelectable = !*disabled;
    wizard.m_bAdvancedUIEnable =
        SameSkin(settings.GetCurrentCpiName().value_or(""), CAppSkins::kAdvancedSkin) ||
        m_skins.IsAdvancedSkinWizard();
    // A run started for the advanced skin does not use the full sequence.
    wizard.m_bFullSequence = !m_skins.IsAdvancedSkinWizard();
    wizard.m_bCheckDialingProperties = m_skins.IsFirstRun();

    wizard.m_strSysName = settings.GetConfigString("LocalSystemName", "");
    if (wizard.m_strSysName.empty())
        wizard.m_strSysName = DefaultSystemName();
    // The name as stored, taken before the check below can replace it with the no-line text, so
    // that Apply compares with what was really configured.
    m_strConfiguredLine = settings.GetConfigString("TapiLineName", "");
    const std::string noLine = m_app.resources.Current().LoadString(IDS_WIZ_NO_LINE).value_or("");
    wizard.m_strTelDevice = settings.GetConfigString("TapiLineName", noLine);
    // A stored line that is not supported now is shown as no line. The no-line text itself is not
    // a line name and skips the check.
    if (wizard.m_strTelDevice != noLine &&
        m_app.line.IsTapiLineSupported(wizard.m_strTelDevice) != CAppLine::LNS_SUPPORTED)
        wizard.m_strTelDevice = noLine;

    std::string country;
    if (!m_app.line.GetCurrentCountryCode(country))
        country.clear();
    const std::string homologation = "\\Homologation\\" + country;
    // Limits missing for the country leave the wizard's own defaults in place.
    if (const auto minimum = settings.GetRegistryLocalDWord(homologation, "minNR"))
        wizard.m_uiMinRings = *minimum;
    if (const auto maximum = settings.GetRegistryLocalDWord(homologation, "maxNR"))
        wizard.m_uiMaxRings = *maximum;
    // The two limits are read independently, so a minimum of 4 may meet a maximum of 3; the
    // maximum then becomes 4. std::clamp below is undefined when its lower bound exceeds the
    // upper.
    wizard.m_uiMaxRings = std::max(wizard.m_uiMaxRings, wizard.m_uiMinRings);

    wizard.m_strLocalNumber = settings.GetConfigLineString(kLine, "LocalPhoneNumber", "");
    const auto clamp = [](int value, UINT low, UINT high) {
        // Compared as long, so that a negative stored value goes to the lower bound; converted to
        // unsigned first, it would become huge and end at the upper one.
        return static_cast<UINT>(std::clamp<long>(value, low, high));
    };
    wizard.m_uiAARingCount = clamp(settings.GetConfigLineInt(kLine, "AnswerRings", 4),
                                   wizard.m_uiMinRings, wizard.m_uiMaxRings);
    // Bounded by the answer count, which must therefore be set first. With limits 3 to 8 and the
    // defaults 4 and 2, the answer count stays 4 and the toll saver count rises to 3.
    wizard.m_uiTSRingCount = clamp(settings.GetConfigLineInt(kLine, "TollSaverRings", 2),
                                   wizard.m_uiMinRings, wizard.m_uiAARingCount);
    wizard.m_bCallerIDEnable = settings.GetConfigLineInt(kLine, "CallerIdDisplay", 1) != 0;
    wizard.m_strSystemGreeting =
        DefaultFile(settings, settings.GetConfigLineString(kLine, "Greeting", ""),
                    "Default System Greeting.wav");
    wizard.m_bSingleMailbox = settings.GetConfigInt("SingleMailbox", 1) != 0;
    if (const CMailboxData* data = m_app.mailboxes.GetMailboxData())
        wizard.m_wMailboxNumberLength = data->GetMailboxNumberLength();
    // 2 is the answering machine mode, also assumed when nothing is stored; Apply writes 2 or 1.
    wizard.m_bAnswerAsTam = settings.GetConfigInt("OperationMode", 2) == 2;
    wizard.m_strTAMGreeting = DefaultFile(settings, settings.GetConfigString("TAMGreeting", ""),
                                          "Answering Machine Greeting.wav");
    FillMailboxes(wizard);
}

void CSetupWizardCommand::FillMailboxes(CKxWizard& wizard)
{
    const CMailboxIndex* index = m_app.mailboxes.GetMailboxIndex();
    if (!index)
        return;
    // Records below this count stand for existing mailboxes, in index order; ApplyMailboxes
    // creates those from it upwards. Without an index it stays 0.
    m_nIndexCount = index->GetCount();
    wizard.m_uiNumMBoxes = static_cast<UINT>(m_nIndexCount);
    // Collected in a loop of its own, so that the list is complete even if the wizard runs out of
    // records below.
    for (const auto& entry : index->GetEntries())
        wizard.m_existingIds.push_back(static_cast<long>(entry->m_dwMailboxId));
    for (const auto& entry : index->GetEntries()) {
        CKxWizMBInfo* info = wizard.AddMBInfo();
        if (!info)
            break;
        *info = CKxWizMBInfo{};
        info->m_lMailboxId = static_cast<long>(entry->m_dwMailboxId);
        CMailboxDoc* doc = m_app.mailboxes.OpenMailbox(entry->m_dwMailboxId, FALSE);
        // A mailbox that cannot be opened keeps only its id.
        if (!doc)
            continue;
        info->m_strMailboxName = doc->GetRecordPtr()->strUserName;
        info->m_strGreeting = doc->GetRecordPtr()->strGreetingFilename;
        for (const OwnerField& field : kOwnerFields)
            (*info).*field.info = doc->GetOwner().*field.owner;
        m_app.mailboxes.CloseMailbox(entry->m_dwMailboxId);
    }
}

void CSetupWizardCommand::Apply(CKxWizard& wizard)
{
    CSettings& settings = m_app.settings;
    settings.SetConfigString("LocalSystemName", wizard.m_strSysName);
    settings.SetConfigString("TapiLineName", wizard.m_strTelDevice);
    settings.SetConfigLineString(kLine, "LocalPhoneNumber", wizard.m_strLocalNumber);
    settings.SetConfigLineInt(kLine, "AnswerRings", static_cast<int>(wizard.m_uiAARingCount));
    settings.SetConfigLineInt(kLine, "TollSaverRings", static_cast<int>(wizard.m_uiTSRingCount));
    settings.SetConfigLineInt(kLine, "CallerIdDisplay", wizard.m_bCallerIDEnable ? 1 : 0);
    settings.SetConfigLineString(kLine, "Greeting", wizard.m_strSystemGreeting);
    settings.SetConfigInt("SingleMailbox", wizard.m_bSingleMailbox ? 1 : 0);
    if (CMailboxData* data = m_app.mailboxes.GetMailboxData())
        data->SetMailboxNumberLength(wizard.m_wMailboxNumberLength);
    settings.SetConfigInt("OperationMode", wizard.m_bAnswerAsTam ? 2 : 1);
    settings.SetConfigString("TAMGreeting", wizard.m_strTAMGreeting);

    ApplyMailboxes(wizard);

    if (wizard.m_bAnswerAsTam && m_pHost) {
        const auto wanted = static_cast<long>(CMailboxDoc::GetDefaultMailboxId(m_app.settings));
        // The host can only step to the next mailbox, so the panel is walked until the wanted one
        // shows. The count from before the run bounds the walk, so it also ends when that mailbox
        // does not turn up.
        for (int i = 0; i < m_nIndexCount && m_pHost->GetShownMailboxId() != wanted; ++i)
            m_pHost->ShowNextMailbox();
    }

    // The value just written is compared with the one Fill remembered. The line is reopened only
    // on a difference, and before the host is told of it.
    const bool bLineChanged = settings.GetConfigString("TapiLineName", "") != m_strConfiguredLine;
    if (bLineChanged)
        m_app.line.OpenKexoraLine();
    if (m_pHost)
        m_pHost->SettingsApplied(bLineChanged ? TRUE : FALSE);
    m_app.mailboxes.UpdateAllMailboxFrames();
    m_app.mailboxes.RefreshAllMessageViews();
    ::SendMessage(HWND_BROADCAST, RegisterWindowMessage("kexoraEnableToolTips"), 0, 0);

    // Last, because it can be refused during a call or a fax print job; by then everything else
    // has been written.
    SwitchPanel(wizard);
}

void CSetupWizardCommand::ApplyMailboxes(CKxWizard& wizard)
{
    // Limited to the records that exist, so GetMBInfo is asked only for those. With 2 mailboxes in
    // the index and 4 wanted, records 2 and 3 are created and 0 to 3 written. With 3 in the index
    // and 1 wanted, only record 0 is written, and deletion is asked about for 1 and 2.
    const int count = std::min(static_cast<int>(wizard.m_uiNumMBoxes), wizard.GetMBCount());
    for (int i = m_nIndexCount; i < count; ++i) {
        MAILBOX_RECORD record;
        record.idMailbox = static_cast<DWORD>(wizard.GetMBInfo(i)->m_lMailboxId);
        // Zero means success for both calls, and a mailbox that could not be created is not added.
        // A failure is logged and the next record is tried.
        if (m_app.mailboxes.CreateMailbox(record, TRUE) != 0 ||
            m_app.mailboxes.AddMailbox(record) != 0)
            AppendErrorLog("The setup could not make mailbox " + std::to_string(record.idMailbox));
    }
    // Covers the mailboxes just created as well: they were made with an id only and get their
    // name, greeting and owner here.
    for (int i = 0; i < count; ++i) {
        const CKxWizMBInfo& info = *wizard.GetMBInfo(i);
        const auto id = static_cast<DWORD>(info.m_lMailboxId);
        CMailboxDoc* doc = m_app.mailboxes.OpenMailbox(id, FALSE);
        if (!doc)
            continue;
        doc->Rename(info.m_strMailboxName);
        doc->SetGreetingFilename(info.m_strGreeting);
        // Starts from the stored owner, so that details outside kOwnerFields survive.
        MAILBOX_OWNER owner = doc->GetOwner();
        for (const OwnerField& field : kOwnerFields)
            owner.*field.owner = info.*field.info;
        doc->SetOwner(owner);
        doc->SetModifiedFlag();
        // A failed save is logged, and the mailbox is still closed before the next one is handled.
        if (auto saved = doc->SaveModified(); !saved)
            AppendErrorLog(saved.error().toString());
        m_app.mailboxes.CloseMailbox(id);
    }
    FillOwnerRecord(wizard);
    for (int i = count; i < m_nIndexCount; ++i)
        if (const CKxWizMBInfo* info = wizard.GetMBInfo(i))
            m_app.mailboxes.ConfirmDeleteMailbox(static_cast<DWORD>(info->m_lMailboxId));
}

void CSetupWizardCommand::SplitUserName(const std::string& name, std::string& first,
                                        std::string& last)
{
    const std::size_t blank = name.find(' ');
    first = name.substr(0, blank);
    // "A B C" gives first "A" and last "B C". The npos test is needed because npos + 1 wraps to 0,
    // which would make the whole name the last name too.
    last = blank == std::string::npos ? std::string() : name.substr(blank + 1);
}

void CSetupWizardCommand::FillOwnerRecord(const CKxWizard& wizard)
{
    const CKxWizMBInfo* info = wizard.GetMBInfo(0);
    CSettings& settings = m_app.settings;
    // A first name marks the record as filled. If the user name yields none, because it is empty
    // or starts with a blank, the mark is not set and a later run writes the record again.
    if (!info || !settings.GetRegistryString(kx::Hive::Machine, kRegistrationKey, "FirstName")
                      .value_or("")
                      .empty())
        return;
    const auto write = [&settings](const char* value, const std::string& text) {
        settings.SetRegistryString(kx::Hive::Machine, kRegistrationKey, value, text);
    };
    std::string first;
    std::string last;
    SplitUserName(info->m_strUserName, first, last);
    // Empty name parts leave the stored values alone, whereas the fields below are written even
    // when empty.
    if (!first.empty())
        write("FirstName", first);
    if (!last.empty())
        write("LastName", last);
    write("Company", info->m_strCompany);
    write("Street", info->m_strStreet);
    write("Apartment", info->m_strApartment);
    write("City", info->m_strCity);
    write("State", info->m_strState);
    write("ZipCode", info->m_strZipCode);
    write("Country", info->m_strCountry);
    write("VoiceNumber", info->m_strVoiceNumber);
    write("FaxNumber", info->m_strFaxNumber);
    write("EmailAddress", info->m_strEmailAddress);
}

void CSetupWizardCommand::SwitchPanel(CKxWizard& wizard)
{
    const std::string chosen =
        wizard.m_bAdvancedUIEnable ? CAppSkins::kAdvancedSkin : CAppSkins::kBasicSkin;
    // Stands before the early return, so it is stored even when the advanced skin is already in
    // use.
    if (wizard.m_bAdvancedUIEnable)
        m_app.settings.SetConfigInt("FirstTimeAdvancedCPI", 0);
    if (SameSkin(chosen, m_app.settings.GetCurrentCpiName().value_or("")))
        return;
    // The refused choice is not stored for later: the next Fill derives its preselection from the
    // skin still in use.
    if ((m_pHost && m_pHost->IsCallInProgress()) || m_shell.IsFaxPrinterBusy()) {
        MessageBoxId(nullptr, IDS_SKIN_SWITCH_BUSY, 0, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (!wizard.m_bAdvancedUIEnable)
        m_shell.CloseThreadWindows();
    m_skins.SwitchSkin(chosen, wizard.m_bAdvancedUIEnable, wizard.m_bMakeFaxPrinterDefault ? 1 : 0);
}

void CSetupWizardCommand::RepairMissingLine()
{
    // Only an empty name counts as missing. The no-line text that Apply may have stored is not
    // empty, so that choice is respected.
    if (!m_app.settings.GetConfigString("TapiLineName", "").empty())
        return;
    std::string line;
    if (!m_app.line.GetDefaultTapiLineName(line))
        return;
    // The name is stored before the line is opened, the same order as in Apply; the host is then
    // told that the line changed.
    m_app.settings.SetConfigString("TapiLineName", line);
    m_app.line.OpenKexoraLine();
    if (m_pHost)
        m_pHost->SettingsApplied(TRUE);
}
