// CKxWizardPage: the base of the setup wizard's pages.
//
// Each page shows its picture at the left and works on the wizard object it shares with the
// others (CKxWizard). Moving to a page runs its step rule (Activate): the page either sends the
// wizard on to another page (Redirect, by template id, recording the step code the rule names)
// or fills its controls and shows itself (Show, recording its own step code). Next and Back
// note the direction in m_bForward; leaving a page stores what it shows (Store), and a value
// that does not do is refused with a message, the control focused and its text selected, and
// the page kept. Cancel asks the user first on every page that asks (see CKxWizard).
#pragma once

#include "platform/win/ui/CPropertyPage.h"

#include <optional>
#include <string>

class CKxWizard;
class CKxWizMBInfo;

class CKxWizardPage : public CPropertyPage
{
public:
    enum class CancelQuestion
    {
        Ask,  // Cancel asks the user first
        None, // Cancel closes the wizard at once
    };

    CKxWizardPage(CKxWizard& wizard, WORD templateId, WORD pictureId,
                  CancelQuestion question = CancelQuestion::Ask);

    CKxWizard& GetWizard() const { return m_wizard; }

    LRESULT OnWizardActivate() override;
    BOOL OnKillActive() override;
    LRESULT OnWizardNext() override;
    LRESULT OnWizardBack() override;
    BOOL OnQueryCancel() override;

protected:
    BOOL OnInitDialog() override;

    // The step rule: a template id to send the wizard on to, or 0 once the page has shown itself.
    virtual LRESULT Activate() = 0;
    // Takes the controls' values; FALSE keeps the page.
    virtual BOOL Store() { return TRUE; }

    // Records the step and enables the sheet's buttons.
    LRESULT Show(int nStep, DWORD dwButtons);
    // Sends the wizard on to the page of that template, recording nStep unless it is -1.
    LRESULT Redirect(WORD templateId, int nStep = -1);
    // The basic panel's rule of the later steps: Back goes to the caller-ID step (when it is in
    // the sequence and on) or the modem test, Next to the given page. 0 with the advanced panel.
    LRESULT BasicPanelRule(WORD forwardTemplate, int nForwardStep);
    // The owner and address steps of a mailbox whose password the user did not give: moving
    // back (also by the backward jump to the previous mailbox) to the greeting step, forward on
    // to the printer.
    LRESULT RefusedMailboxRule();
    // The owner and address steps' start: the basic panel's rule, then the record of the
    // current mailbox into pRecord and its password. The answer to give, or nothing when the step
    // goes on with the record.
    std::optional<LRESULT> OwnerStepRule(CKxWizMBInfo*& pRecord);
    // Refuses to leave: the message (no caption, a warning), then the control with its text
    // selected. Always FALSE.
    BOOL Refuse(const std::string& text, int controlId);
    BOOL Refuse(UINT messageId, int controlId);
    void FocusAndSelect(int controlId);
    // Control texts, cut to the 255 characters the wizard keeps.
    std::string GetText(int controlId) const;
    // A heading of the mailbox in work, with its place and the number of mailboxes set up.
    std::string FormatWithPlace(UINT stringId) const;
    std::string LoadText(UINT stringId) const;

    CKxWizard& m_wizard;

private:
    WORD m_wPictureId;
    CancelQuestion m_question;
};
