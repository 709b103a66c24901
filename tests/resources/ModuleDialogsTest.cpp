// Checks over every dialog template and menu of the shipped resource module, for what a user
// meets in any of them: each control takes the mouse where it is drawn, and no two items that
// are on screen together share a mnemonic.
#include "platform/resources/CMenuResource.h"
#include "platform/resources/CResourceModuleStack.h"
#include "platform/win/ui/CDialogControls.h"
#include "platform/win/ui/CDialogTemplateReader.h"
#include "platform/win/ui/CPropertySheet.h"
#include "platform/win/ui/CWidgetWnd.h"
#include "platform/win/ui/DialogConstants.h"
#include "resources/module/MailboxSheetIds.h"
#include "resources/module/OptionsIds.h"
#include "resources/module/ResourceIds.h"
#include "resources/module/SetupIds.h"
#include "resources/module/TelephonyIds.h"
#include "resources/module/WindowsIds.h"

#include <QGroupBox>
#include <QLabel>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <vector>

namespace {

class ModuleTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CResourceModuleStack::Process().LoadResourceLibrary(
            std::string(KX_TEST_MODULE_DIR) + "/kexora.kxr"));
    }
    void TearDown() override { EXPECT_TRUE(CResourceModuleStack::Process().FreeResourceLibrary()); }

    static std::vector<CResourceName> DialogNames()
    {
        std::vector<CResourceName> names;
        for (const auto& [type, name] : CResourceModuleStack::Process().Current().Resources())
            if (type == RT_DIALOG)
                names.push_back(name);
        return names;
    }
};

// The mnemonic of a text: the character after a single "&" ("&&" is an ampersand).
std::optional<QChar> mnemonicOf(const QString& text)
{
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&')
            continue;
        if (text[i + 1] != '&')
            return text[i + 1].toLower();
        ++i;
    }
    return std::nullopt;
}

// Mnemonic to the texts that carry it, for one screen's worth of items.
using MnemonicUse = std::map<QChar, std::vector<QString>>;

void addMnemonic(MnemonicUse& use, const QString& text)
{
    if (const auto key = mnemonicOf(text))
        use[*key].push_back(text);
}

void addTemplate(MnemonicUse& use, WORD id)
{
    CDialogTemplateReader reader(id);
    ASSERT_TRUE(reader.IsLoaded()) << "dialog " << id;
    for (int n = 0; n < reader.GetItemCount(); ++n) {
        const DialogField* text = reader.GetItemText(n);
        const QString className = reader.GetItemClass(n).toUpper();
        if (!text || text->ordinal || (className != "BUTTON" && className != "STATIC"))
            continue;
        if (className == "STATIC" && (reader.GetItemStyle(n) & SS_NOPREFIX))
            continue;
        addMnemonic(use, text->text);
    }
}

std::string clashes(const MnemonicUse& use)
{
    std::string found;
    for (const auto& [key, texts] : use) {
        if (texts.size() < 2)
            continue;
        found += "'" + QString(key).toStdString() + "':";
        for (const QString& text : texts)
            found += " \"" + text.toStdString() + "\"";
        found += "; ";
    }
    return found;
}

void expectNoClashInMenuLevel(const std::vector<MenuItem>& items, const std::string& where)
{
    MnemonicUse use;
    for (const MenuItem& item : items) {
        addMnemonic(use, item.text.section('\t', 0, 0));
        if (item.IsPopup())
            expectNoClashInMenuLevel(item.children, where + " > " + item.text.toStdString());
    }
    EXPECT_EQ(clashes(use), "") << where;
}

} // namespace

using ModuleDialogs = ModuleTest;

// A frame drawn over controls (a group box lies above the controls after it) must not take
// their clicks.
TEST_F(ModuleDialogs, EveryEnabledControlTakesTheMouseAtItsCentre)
{
    for (const CResourceName& name : DialogNames()) {
        SCOPED_TRACE("dialog " + name.ToString());
        CDialogTemplateReader reader(name);
        ASSERT_TRUE(reader.IsLoaded());
        CWidgetWnd target;
        ASSERT_TRUE(target.CreateVisible(std::make_unique<QWidget>(), "target"));
        QSize size = reader.GetSize();
        reader.MapSize(size);
        target.GetWidget()->resize(size);
        reader.CreateItems(target);
        for (int n = 0; n < reader.GetItemCount(); ++n) {
            QWidget* control = reader.FindItemWindow(n, target);
            if (!control || control->isHidden() || !control->isEnabled() ||
                qobject_cast<QGroupBox*>(control) || qobject_cast<QLabel*>(control) ||
                control->focusPolicy() == Qt::NoFocus)
                continue;
            const QPoint centre = control->geometry().center();
            QWidget* hit = target.GetWidget()->childAt(centre);
            EXPECT_TRUE(hit == control || control->isAncestorOf(hit))
                << "control " << CDialogControls::ControlId(control) << " \""
                << CDialogControls::GetText(control).toStdString() << "\" is covered by "
                << (hit ? CDialogControls::GetText(hit).toStdString() : std::string("nothing"));
        }
        target.DestroyWindow();
    }
}

// Alt+D on the Line page goes to "Dial from", as its first letter says; the mnemonic check
// keeps every other item of the sheet off it (Defaults, which would reset the page, was on it).
TEST_F(ModuleDialogs, TheLinePagesDialFromIsAltD)
{
    CDialogTemplateReader reader(IDD_LO_TELEPHONY);
    ASSERT_TRUE(reader.IsLoaded());
    std::optional<QChar> key;
    for (int n = 0; n < reader.GetItemCount(); ++n) {
        const DialogField* text = reader.GetItemText(n);
        if (text && QString(text->text).remove('&').startsWith("Dial from"))
            key = mnemonicOf(text->text);
    }
    EXPECT_EQ(key, QChar('d'));
}

// The keyboard reaches each group of radio buttons: its first button is a Tab stop (the
// arrows then move within the group).
TEST_F(ModuleDialogs, EveryRadioGroupIsATabStop)
{
    for (const CResourceName& name : DialogNames()) {
        SCOPED_TRACE("dialog " + name.ToString());
        CDialogTemplateReader reader(name);
        ASSERT_TRUE(reader.IsLoaded());
        bool bInRadioGroup = false;
        for (int n = 0; n < reader.GetItemCount(); ++n) {
            const DWORD style = reader.GetItemStyle(n);
            const bool bRadio = reader.GetItemClass(n).toUpper() == "BUTTON" &&
                                (style & BS_TYPEMASK) == BS_AUTORADIOBUTTON;
            if (bRadio && (!bInRadioGroup || (style & WS_GROUP)) && (style & WS_VISIBLE)) {
                const DialogField* text = reader.GetItemText(n);
                EXPECT_TRUE(style & WS_TABSTOP)
                    << "radio " << reader.GetItemId(n) << " \""
                    << (text ? text->text.toStdString() : std::string()) << "\"";
            }
            bInRadioGroup = bRadio;
        }
    }
}

using ModuleMnemonics = ModuleTest;

TEST_F(ModuleMnemonics, NoTwoItemsOfOneDialogShareAMnemonic)
{
    for (const CResourceName& name : DialogNames()) {
        if (!name.IsOrdinal())
            continue;
        MnemonicUse use;
        addTemplate(use, name.Ordinal());
        EXPECT_EQ(clashes(use), "") << "dialog " << name.ToString();
    }
}

// The pages of a sheet or the layouts of a dialog are on screen together with the controls of
// their host: the sheet's buttons or the dialog around the layout.
TEST_F(ModuleMnemonics, NoPageOrLayoutRepeatsAMnemonicOfItsHost)
{
    const auto texts = [](bool bWizard) {
        std::vector<QString> result;
        for (const auto& [id, text] : CPropertySheet::StandardButtons(bWizard))
            result.push_back(QString::fromStdString(text));
        return result;
    };
    struct Host
    {
        const char* what;
        std::optional<WORD> layout; // the host's own template
        std::vector<QString> buttons;
        std::vector<WORD> parts;
    };
    const std::vector<Host> hosts = {
        {"setup wizard",
         std::nullopt,
         texts(true),
         {IDD_WIZ_INTRO, IDD_WIZ_PANEL, IDD_WIZ_SYSNAME, IDD_WIZ_TELDEVICE, IDD_WIZ_DIALING,
          IDD_WIZ_MODEMTEST, IDD_WIZ_CALLERID, IDD_WIZ_ANSWERING, IDD_WIZ_VOICEMAIL,
          IDD_WIZ_GREETING, IDD_WIZ_MBNAME, IDD_WIZ_OWNER, IDD_WIZ_ADDRESS, IDD_WIZ_PRINTER,
          IDD_WIZ_VIDEO_INTRO, IDD_WIZ_VIDEO_USER, IDD_WIZ_TUTORIAL, IDD_WIZ_FINISHED}},
        {"options sheet",
         IDD_OPTIONS_SHEET_LAYOUT,
         {},
         {IDD_LO_TELEPHONY, IDD_LO_ANSWERING, IDD_LO_ANSWERING_BASIC, IDD_LO_LOCAL_SETTINGS,
          IDD_LO_DIALING, IDD_LO_HOLD, IDD_LO_CALLER_ID}},
        {"mailbox properties",
         std::nullopt,
         texts(false),
         {IDD_MO_SENDER, IDD_MO_MESSAGE_HANDLING, IDD_MO_FAX, IDD_PAGER_SETTINGS, IDD_MO_GREETING}},
        {"recipients",
         IDD_RECIPIENTS,
         {},
         {IDD_RCP_LAYOUT_EMAIL, IDD_RCP_LAYOUT_FAX, IDD_RCP_LAYOUT_GENERAL}},
        {"forward",
         IDD_FORWARD,
         {},
         {IDD_FORWARD_VOICE, IDD_FORWARD_OTHER, IDD_FORWARD_PHONE, IDD_FORWARD_EMAIL}},
        {"message information",
         IDD_MESSAGE_INFO,
         {},
         {IDD_INFO_INCOMING, IDD_INFO_OUTGOING, IDD_INFO_PAGER, IDD_INFO_EMPTY}},
    };
    for (const Host& host : hosts) {
        for (WORD part : host.parts) {
            MnemonicUse use;
            if (host.layout)
                addTemplate(use, *host.layout);
            for (const QString& button : host.buttons)
                addMnemonic(use, button);
            addTemplate(use, part);
            EXPECT_EQ(clashes(use), "") << host.what << ", template " << part;
        }
    }
}

TEST_F(ModuleMnemonics, NoTwoItemsOfOneMenuShareAMnemonic)
{
    const CResourceModule& module = CResourceModuleStack::Process().Current();
    int menus = 0;
    for (const auto& [type, name] : module.Resources()) {
        if (type != RT_MENU)
            continue;
        auto data = module.Find(type, name);
        ASSERT_TRUE(data.ok());
        auto menu = CMenuResource::Parse(data.value());
        ASSERT_TRUE(menu.ok()) << "menu " << name.ToString();
        expectNoClashInMenuLevel(menu.value().Items(), "menu " + name.ToString());
        ++menus;
    }
    EXPECT_GT(menus, 0);
}
