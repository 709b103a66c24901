/*
 * Edits a copy of one account and stores it when OK is pressed. The constructor takes the account
 * and reads its password, OnInitDialog fills the lists and follows the running line, and
 * DoDataExchange moves values between the controls and m_account, which it replaces once the
 * checks have passed. OnOK and OnRemove then hand the account to m_accounts, and Stored turns the
 * outcome into a message and decides whether the dialog ends. The fixed arrays of transports and
 * fax choices tie list positions to values, so they must keep the order in which OnInitDialog adds
 * the texts.
 */
#include "settings/CSipAccountDlg.h"

#include "platform/line/sip/CSipLineDevice.h"
#include "platform/resources/CResourceModuleStack.h"
#include "platform/tapi/CTapiLine.h"
#include "platform/win/WinMessages.h"
#include "platform/win/ui/CDataExchange.h"
#include "resources/module/OptionsIds.h"
#include "uisupport/MessageBox.h"

#include <QComboBox>
#include <QLineEdit>
#include <algorithm>
#include <iterator>
#include <utility>

namespace {

// Host names are at most 253 characters, plus a port; user and display names are kept as long.
constexpr int kMaxField = 260;

// A string that cannot be loaded comes back empty, so callers can show the result without a check.
std::string text(const CResourceModuleStack& resources, UINT id)
{
    return resources.Current().LoadString(id).value_or(std::string());
}

std::string formatted(const CResourceModuleStack& resources, UINT id, const FormatArg& arg)
{
    auto message = resources.Current().FormatString(id, {arg});
    return message ? message.value() : std::string();
}

// The status code goes into the text of a refusal and is ignored for the other states.
std::string stateText(const CResourceModuleStack& resources, SipRegistration state, int statusCode)
{
    switch (state) {
    case SipRegistration::Unregistered:
        return text(resources, IDS_SIP_STATE_UNREGISTERED);
    case SipRegistration::Registering:
        return text(resources, IDS_SIP_STATE_REGISTERING);
    case SipRegistration::Registered:
        return text(resources, IDS_SIP_STATE_REGISTERED);
    case SipRegistration::Refused:
        return formatted(resources, IDS_SIP_STATE_REFUSED, statusCode);
    case SipRegistration::NoAnswer:
        return text(resources, IDS_SIP_STATE_NO_ANSWER);
    }
    // Reached by a value outside the listed states, which then shows as an empty text.
    return {};
}

QString trimmed(const std::string& value)
{
    return QString::fromStdString(value).trimmed();
}

// The drop list shows the transports in this order: its index is the transport.
constexpr SipTransport kTransports[] = {SipTransport::Udp, SipTransport::Tcp, SipTransport::Tls};

// A drop list's index of a choice, 0 for one it does not list.
template <typename Choice, std::size_t N> int indexIn(const Choice (&choices)[N], Choice choice)
{
    // For the fax choices, T38Only gives 1 and AudioOnly gives 2. A value missing from the array
    // gives 0, the same as the first choice, so the caller cannot tell the two apart.
    const auto found = std::find(std::begin(choices), std::end(choices), choice);
    return found == std::end(choices) ? 0 : static_cast<int>(found - std::begin(choices));
}

int transportIndex(SipTransport transport)
{
    return indexIn(kTransports, transport);
}

// The fax choices in the order of their drop list.
constexpr SipFax kFaxChoices[] = {SipFax::T38Preferred, SipFax::T38Only, SipFax::AudioOnly};

// Counts tabs and other white space too. The callers' values are trimmed before, so what is found
// here stands inside the text: "my host" is refused, " host " has already become "host".
bool hasSpace(const QString& value)
{
    return std::any_of(value.begin(), value.end(), [](QChar c) { return c.isSpace(); });
}

} // namespace

// A missing account makes m_bNew true for the dialog's whole life, and m_account then starts from
// the defaults. For an existing account the password is read here, once, before the controls
// exist; DoDataExchange puts it into its field later.
CSipAccountDlg::CSipAccountDlg(CSipLineKind& accounts, std::optional<SipAccount> account,
                               CResourceModuleStack& resources, CWnd* pParent)
    : CContextHelpDialog(IDD_SIP_ACCOUNT, pParent), m_accounts(accounts), m_resources(resources),
      m_bNew(!account), m_account(account.value_or(SipAccount{}))
{
    if (m_bNew)
        return;
    // A password that cannot be read (a locked keyring, its prompt dismissed) is not shown as
    // none: the field stays empty and OK keeps the stored one unless a new one is typed.
    auto password = m_accounts.ReadPassword(m_account.m_strLineName.toStdString());
    // An account stored with an empty password also takes this branch, so a field left empty then
    // saves an empty password. m_bPasswordUnread is what keeps the two cases apart in OnOK.
    if (password)
        m_strPassword = std::move(password).value();
    else
        m_bPasswordUnread = true;
}

// The table holds pairs of control and help id and ends at a zero pair, so this one names no
// control. It is static because the caller gets a pointer that must outlive the call.
const DWORD* CSipAccountDlg::GetHelpIds() const
{
    static const DWORD kHelpIds[] = {0, 0};
    return kHelpIds;
}

BOOL CSipAccountDlg::OnInitDialog()
{
    CContextHelpDialog::OnInitDialog();
    for (int id : {IDC_SIP_NAME, IDC_SIP_SERVER, IDC_SIP_USER, IDC_SIP_AUTH_USER, IDC_SIP_PASSWORD,
                   IDC_SIP_DISPLAY_NAME, IDC_SIP_OUTBOUND_PROXY, IDC_SIP_STUN_SERVER})
        if (auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(id)))
            edit->setMaxLength(kMaxField);
    // Five digits reach 65535. They also allow 99999, so DoDataExchange still has to check the
    // range.
    if (auto* port = qobject_cast<QLineEdit*>(GetDlgItem(IDC_SIP_LOCAL_PORT)))
        port->setMaxLength(5);
    // The texts must be added in the order of kTransports, since the position is what gets stored.
    // The selection follows the filling because an index can be chosen once its item exists.
    if (auto* transports = qobject_cast<QComboBox*>(GetDlgItem(IDC_SIP_TRANSPORT))) {
        for (UINT id : {IDS_SIP_TRANSPORT_UDP, IDS_SIP_TRANSPORT_TCP, IDS_SIP_TRANSPORT_TLS})
            transports->addItem(QString::fromStdString(text(m_resources, id)));
        transports->setCurrentIndex(transportIndex(m_account.m_transport));
    }
    // The same rule holds between these texts and kFaxChoices.
    if (auto* faxes = qobject_cast<QComboBox*>(GetDlgItem(IDC_SIP_FAX))) {
        for (UINT id : {IDS_SIP_FAX_T38_PREFERRED, IDS_SIP_FAX_T38_ONLY, IDS_SIP_FAX_AUDIO_ONLY})
            faxes->addItem(QString::fromStdString(text(m_resources, id)));
        faxes->setCurrentIndex(indexIn(kFaxChoices, m_account.m_fax));
    }
    if (m_bPasswordUnread)
        SetDlgItemText(IDC_SIP_PASSWORD_NOTE, text(m_resources, IDS_SIP_PASSWORD_KEPT));
    // The name is the line's: the settings, the log and the password file know it by it.
    EnableDlgItem(IDC_SIP_NAME, m_bNew ? TRUE : FALSE);
    // A new account has nothing stored that could be removed.
    EnableDlgItem(IDC_SIP_REMOVE, m_bNew ? FALSE : TRUE);
    // The dialog's widget is the context of the connection, so the connection ends with the widget
    // and the captured this is not used after it. A new account, or one without a running line,
    // has nothing to follow.
    if (CSipLineDevice* sipLine =
            m_bNew ? nullptr : m_accounts.FindLine(m_account.m_strLineName.toStdString()))
        QObject::connect(sipLine, &CSipLineDevice::statusChanged, GetWidget(),
                         [this] { ShowState(); });
    // The signal tells of later changes, so the present state is shown once by hand.
    ShowState();
    // Reads the transport from its list, so it has to come after the list was filled and selected
    // above.
    ShowSrtpChoice();
    return TRUE;
}

// The low word of wParam is the control and the high word its notification. The two handled here
// return TRUE, and the rest goes to the base class.
BOOL CSipAccountDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == IDC_SIP_TRANSPORT && HIWORD(wParam) == CBN_SELCHANGE) {
        ShowSrtpChoice();
        return TRUE;
    }
    if (LOWORD(wParam) == IDC_SIP_REMOVE && HIWORD(wParam) == BN_CLICKED) {
        OnRemove();
        return TRUE;
    }
    return CContextHelpDialog::OnCommand(wParam, lParam);
}

void CSipAccountDlg::ShowSrtpChoice()
{
    // The keys of an encrypted call travel in its signalling, so only TLS can carry one: over
    // another transport the choice is cleared rather than kept where it cannot work.
    const auto* transports = qobject_cast<QComboBox*>(GetDlgItem(IDC_SIP_TRANSPORT));
    // A missing list counts as not TLS, which leaves the choice cleared and disabled.
    const bool tls = transports && transports->currentIndex() == transportIndex(SipTransport::Tls);
    // The tick is not remembered: going from TLS to UDP and back to TLS enables the box again but
    // leaves it empty.
    if (!tls)
        CheckDlgButton(IDC_SIP_SRTP, BST_UNCHECKED);
    EnableDlgItem(IDC_SIP_SRTP, tls ? TRUE : FALSE);
}

// Runs at the start and on the line's statusChanged signal. It looks the line up by name on each
// call instead of keeping a pointer, since the lines can be made again; without a line it shows
// the text for a new account.
void CSipAccountDlg::ShowState()
{
    const CSipLineDevice* sipLine =
        m_bNew ? nullptr : m_accounts.FindLine(m_account.m_strLineName.toStdString());
    SetDlgItemText(IDC_SIP_STATE, sipLine ? stateText(m_resources, sipLine->registration(),
                                                      sipLine->registrationStatusCode())
                                          : text(m_resources, IDS_SIP_STATE_NEW));
}

// Serves both directions. The locals start from m_account, and the DDX calls either show them in
// the controls or overwrite them with what was entered. When saving, the values are then trimmed
// and checked, and a failed check returns before m_account is touched.
void CSipAccountDlg::DoDataExchange(CDataExchange* pDX)
{
    std::string name = m_account.m_strLineName.toStdString();
    std::string server = m_account.m_strRegistrar.toStdString();
    std::string user = m_account.m_strUser.toStdString();
    std::string authUser = m_account.m_strAuthUser.toStdString();
    std::string display = m_account.m_strDisplayName.toStdString();
    int direct = m_account.m_bAcceptDirectCalls ? 1 : 0;
    int transport = transportIndex(m_account.m_transport);
    // Port 0 stands for no chosen port and shows as an empty field; the check below turns an empty
    // field back into 0.
    std::string port = m_account.m_nLocalPort ? std::to_string(m_account.m_nLocalPort) : "";
    std::string proxy = m_account.m_strOutboundProxy.toStdString();
    std::string stun = m_account.m_strStunServer.toStdString();
    int srtp = m_account.m_srtp == SipSrtp::Required ? 1 : 0;
    int fax = indexIn(kFaxChoices, m_account.m_fax);
    DDX_Text(pDX, IDC_SIP_NAME, name);
    DDX_Text(pDX, IDC_SIP_SERVER, server);
    DDX_Text(pDX, IDC_SIP_USER, user);
    DDX_Text(pDX, IDC_SIP_AUTH_USER, authUser);
    // The password is exchanged with the member itself, without trimming, as spaces may belong to
    // it. Unlike the account, it takes the entered text even when a later check fails.
    DDX_Text(pDX, IDC_SIP_PASSWORD, m_strPassword);
    DDX_Text(pDX, IDC_SIP_DISPLAY_NAME, display);
    DDX_Check(pDX, IDC_SIP_DIRECT_CALLS, direct);
    DDX_CBIndex(pDX, IDC_SIP_TRANSPORT, transport);
    DDX_Text(pDX, IDC_SIP_LOCAL_PORT, port);
    DDX_Text(pDX, IDC_SIP_OUTBOUND_PROXY, proxy);
    DDX_Text(pDX, IDC_SIP_STUN_SERVER, stun);
    DDX_Check(pDX, IDC_SIP_SRTP, srtp);
    DDX_CBIndex(pDX, IDC_SIP_FAX, fax);
    if (!pDX->m_bSaveAndValidate)
        return;

    // Starting from a copy keeps the line name of an existing account and whatever else the
    // controls do not set.
    SipAccount account = m_account;
    account.m_strRegistrar = trimmed(server);
    account.m_strUser = trimmed(user);
    account.m_strAuthUser = trimmed(authUser);
    account.m_strDisplayName = trimmed(display);
    account.m_bAcceptDirectCalls = direct != 0;
    // A list with nothing selected gives -1, which must not index the array; it falls back to
    // entry 0, UDP.
    account.m_transport =
        kTransports[transport >= 0 && transport < static_cast<int>(std::size(kTransports))
                        ? transport
                        : 0];
    account.m_strOutboundProxy = trimmed(proxy);
    account.m_strStunServer = trimmed(stun);
    // The tick counts with TLS alone, the same rule that ShowSrtpChoice applies to the control.
    account.m_srtp =
        srtp && account.m_transport == SipTransport::Tls ? SipSrtp::Required : SipSrtp::Off;
    // An index outside the list becomes entry 0, T38Preferred.
    account.m_fax =
        kFaxChoices[fax >= 0 && fax < static_cast<int>(std::size(kFaxChoices)) ? fax : 0];
    // The checks run one after the other and stop at the first failure. PrepareCtrl comes before
    // Fail, as it names the field that the failure belongs to.
    if (account.m_strRegistrar.isEmpty()) {
        pDX->PrepareCtrl(IDC_SIP_SERVER);
        return pDX->Fail(text(m_resources, IDS_SIP_SERVER_MISSING));
    }
    // An empty proxy or STUN server has no space in it and passes, so both stay optional; the
    // server was already required above.
    for (const auto& [id, host] : {std::pair{IDC_SIP_SERVER, account.m_strRegistrar},
                                   std::pair{IDC_SIP_OUTBOUND_PROXY, account.m_strOutboundProxy},
                                   std::pair{IDC_SIP_STUN_SERVER, account.m_strStunServer}})
        if (hasSpace(host)) {
            pDX->PrepareCtrl(id);
            return pDX->Fail(text(m_resources, IDS_SIP_HOST_INVALID));
        }
    if (account.m_strUser.isEmpty()) {
        pDX->PrepareCtrl(IDC_SIP_USER);
        return pDX->Fail(text(m_resources, IDS_SIP_USER_MISSING));
    }
    const QString portText = trimmed(port);
    bool portRead = true;
    // An empty field gives 0. Text that is no number also gives 0 but clears portRead, which is
    // how the two are told apart.
    const int portNumber = portText.isEmpty() ? 0 : portText.toInt(&portRead);
    // "5060" passes and an empty field passes as 0. "abc" fails to read, "-1" and "70000" are out
    // of range, and a typed "0" is refused because 0 is kept for the empty field.
    if (!portRead || portNumber < 0 || portNumber > 65535 || (!portText.isEmpty() && !portNumber)) {
        pDX->PrepareCtrl(IDC_SIP_LOCAL_PORT);
        return pDX->Fail(text(m_resources, IDS_SIP_PORT_INVALID));
    }
    account.m_nLocalPort = portNumber;
    // An existing account skips this part, so its name stays as stored whatever the disabled field
    // holds.
    if (m_bNew) {
        account.m_strLineName = trimmed(name);
        // User "100" on server "pbx" gets the name "100@pbx". The default is made before the
        // lookup, so it is checked for duplicates like a typed name.
        if (account.m_strLineName.isEmpty())
            account.m_strLineName = account.m_strUser + u'@' + account.m_strRegistrar;
        // A line of that name, of any kind, would hide the new one.
        CTapiLine other;
        // The first lookup covers the telephony lines, the second the stored accounts, which may
        // have no line at the moment.
        if (other.FindLineName(account.m_strLineName.toStdString()) ||
            m_accounts.FindAccount(account.m_strLineName.toStdString())) {
            pDX->PrepareCtrl(IDC_SIP_NAME);
            return pDX->Fail(
                formatted(m_resources, IDS_SIP_NAME_TAKEN, account.m_strLineName.toStdString()));
        }
    }
    // The one place where the entered values reach m_account. OnOK stores them from there, so
    // nothing may fail after this line.
    m_account = account;
}

// Works on the stored name, not on what the fields show, and drops unsaved edits with the account.
// A removal that fails leaves the dialog open.
void CSipAccountDlg::OnRemove()
{
    const std::string name = m_account.m_strLineName.toStdString();
    if (MessageBoxText(this, formatted(m_resources, IDS_SIP_REMOVE_QUERY, name), 0,
                       MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // kRemoved differs from IDOK, so the caller can tell a removed account from a saved one.
    if (Stored(m_accounts.RemoveAccount(name), IDS_SIP_NOT_REMOVED))
        EndDialog(kRemoved);
}

// UpdateData runs DoDataExchange, and a failed check ends the attempt here with the dialog still
// open. EndDialog is called directly, after the store succeeded, so that IDOK means the account
// was stored.
void CSipAccountDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    // An empty field over a password that could not be read keeps that password.
    const bool keepPassword = m_bPasswordUnread && m_strPassword.empty();
    // nullopt tells SaveAccount to leave the stored password alone, while an empty string is a
    // password like another and replaces it.
    if (Stored(m_accounts.SaveAccount(m_account,
                                      keepPassword ? std::nullopt : std::optional(m_strPassword)),
               IDS_SIP_NOT_SAVED))
        EndDialog(IDOK);
}

bool CSipAccountDlg::Stored(CSipLineKind::Saved saved, UINT notStoredId)
{
    switch (saved) {
    case CSipLineKind::Saved::InUse:
        return true;
    // This counts as stored: the user is told about the running call, and the dialog ends as
    // usual.
    case CSipLineKind::Saved::AfterTheCall:
        MessageBoxId(this, IDS_SIP_AFTER_THE_CALL, 0, MB_OK | MB_ICONINFORMATION);
        return true;
    case CSipLineKind::Saved::NotSaved:
        MessageBoxId(this, notStoredId, 0, MB_OK | MB_ICONEXCLAMATION);
        return false;
    // Has its own message instead of notStoredId, for saving and removing alike.
    case CSipLineKind::Saved::KeyringLocked:
        MessageBoxId(this, IDS_SIP_KEYRING_LOCKED, 0, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    // An unlisted outcome counts as not stored and keeps the dialog open.
    return false;
}
