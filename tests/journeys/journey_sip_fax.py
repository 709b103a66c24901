"""Fax over the SIP line with the program at both ends: two programs, each with its own account at
the registrar. A two-page document that Ghostscript made is printed to the first program's fax
printer for the second program's number; the second program's answering machine takes the fax,
and its pages arrive pel for pel as the first program sent them: as T.38 packets, once the
sender's re-INVITE to T.38 was taken (the registrar logs it), or as sound where the receiver's
account takes fax as sound only and refuses the re-INVITE; and through rtpengine as the
registrar's T.38 gateway, from a sender that sends it as sound to a receiver that gets it as
T.38."""

import os
import subprocess

import kxjourney
from kxjourney import faxes, sip, wait_until

INBOX = 1
SENT = 3
# The recipients dialog of the printed document.
RECIPIENTS = r"Recipients - .*"
NEW_ADDRESS = "New Address"
TITLE = "Quarterly figures"

# Two pages of PostScript with text, rules and a filled box, so that the fax's coding meets runs
# of every length.
DOCUMENT = """%!PS
/Helvetica-Bold findfont 48 scalefont setfont
1 1 2 {
  /page exch def
  72 700 moveto (Page ) show page 3 string cvs show
  /Helvetica findfont 14 scalefont setfont
  0 1 20 { /row exch def 72 640 row 24 mul sub moveto (Row ) show row 3 string cvs show
           ( of the quarterly figures, page ) show page 3 string cvs show } for
  4 setlinewidth 72 120 moveto 540 120 lineto stroke
  300 60 page 80 mul 40 rectfill
  showpage
  /Helvetica-Bold findfont 48 scalefont setfont
} for
"""


class SipFax(sip.SipJourney):
    def type_into(self, kexora, label, text):
        field = kexora.click(label, "text", window=NEW_ADDRESS)
        self.desktop.type_text(text)
        wait_until(lambda: field.text() == text, what=f"'{text}' typed into {label}")

    def test_a_two_page_fax_crosses_as_t38_pel_for_pel(self):
        self.fax_crosses()
        self.assertIn("T.38 offered by kexora", self.registrar.log())
        self.assertIn("T.38 answered with 200", self.registrar.log())

    def test_a_receiver_that_takes_fax_as_sound_only_gets_it_on_the_audio(self):
        self.fax_crosses(receiver_fax="audio-only")
        self.assertIn("T.38 refused with 488", self.registrar.log())
        self.assertNotIn("T.38 answered", self.registrar.log())

    def test_through_rtpengine_a_fax_sent_as_sound_arrives_as_t38(self):
        # The registrar relays the calls through rtpengine, which gives "second" its calls as
        # T.38 and gateways the sender's G.711 fax to it.
        self.registrar.stop()
        gateway = sip.Gateway(self.scratch)
        self.addCleanup(gateway.stop)
        self.registrar = sip.Registrar(self.scratch, gateway)
        self.addCleanup(self.registrar.stop)
        self.fax_crosses(sender_fax="audio-only")
        self.assertIn("T.38 answered with 200", self.registrar.log())

    def fax_crosses(self, receiver_fax=None, sender_fax=None):
        """The document printed at the sender arrives at the receiver pel for pel; each
        account takes fax as receiver_fax and sender_fax say (None: as set up)."""
        def choose_fax(account, fax):
            def choose(kexora):
                if fax:
                    kexora.probe("user-string", "SIP Accounts\\" + account, "Fax", fax)
            return choose
        receiver = self.sip_kexora(account="SIP second", user="second",
                                   password="second-secret",
                                   before_start=choose_fax("SIP second", receiver_fax))
        sender = self.sip_kexora(before_start=choose_fax(sip.ACCOUNT, sender_fax))
        source = os.path.join(self.scratch, "figures.ps")
        with open(source, "w") as out:
            out.write(DOCUMENT)
        document = os.path.join(self.scratch, "figures.pdf")
        subprocess.run(["gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pdfwrite",
                        "-sOutputFile=" + document, source], check=True, capture_output=True)

        printing = sender.start_companion("print", "--title", TITLE, document)
        dialog = sender.wait_window(RECIPIENTS)
        sender.click("New Entry...", "push button", window=RECIPIENTS)
        entry = sender.wait_window(NEW_ADDRESS)
        self.type_into(sender, "First name:", "Second")
        self.type_into(sender, "Last name:", "Office")
        self.type_into(sender, "Number:", sip.NUMBERS["second"])
        if not sender.control("Send to", "check box", window=NEW_ADDRESS).checked:
            sender.choose("Send to", window=NEW_ADDRESS)
        self.shot("sip-fax-new-address", entry)
        sender.click("OK", "push button", window=NEW_ADDRESS)
        sender.wait_no_window(NEW_ADDRESS)
        sender.control("Second Office", "table cell", window=RECIPIENTS)
        # The document's two pages alone, without the mailbox's cover page.
        cover = sender.control("Cover page:", "check box", window=RECIPIENTS)
        if cover.checked:
            self.desktop.click(*cover.centre())
            wait_until(lambda: not sender.control("Cover page:", "check box",
                                                  window=RECIPIENTS).checked,
                       what="the cover page unticked")
        self.shot("sip-fax-recipients", dialog)
        sender.click("OK", "push button", window=RECIPIENTS)
        sender.wait_no_window(RECIPIENTS)
        self.assertEqual(printing.wait(timeout=120), 0, printing.stderr.read())

        def received():
            """The fax part of the receiver's Inbox, once the sender has it as sent."""
            if not any(TITLE in m["subject"] + m["description"]
                       for m in sender.folder(0, SENT) or []):
                return None
            parts = [p for m in receiver.folder(0, INBOX) or [] for p in m["parts"]
                     if "fax_image" in p]
            return parts[0] if parts else None

        # A fax as sound may break off on a loaded machine; the Outbox then tries it again after
        # the mailbox's five minutes between retries, as it does for a user.
        wait_until(received, timeout=540, what="the fax sent and in the receiver's Inbox",
                   explain=lambda: f"{sender.mailboxes()}\n{receiver.mailboxes()}\n"
                   f"{sender.error_log()}{receiver.error_log()}")
        sent_pages = faxes.pels(self.stored(sender, self.sent_document(sender)["fax_image"]))
        received_pages = faxes.pels(self.stored(receiver, received()["fax_image"]))
        self.assertEqual(len(sent_pages), 2)
        self.assertEqual([page[:2] for page in received_pages],
                         [page[:2] for page in sent_pages])
        self.assertTrue(received_pages == sent_pages, "the received pages differ from the sent")
        # An attempt that broke off, which the Outbox made again, leaves its line; nothing else
        # may have failed at the receiver.
        self.assertEqual([line for line in receiver.error_log().splitlines()
                          if "could not" in line and "no page came through" not in line], [])
        self.assertEqual(sender.terminate(), 0)
        self.assertEqual(receiver.terminate(), 0)

    def sent_document(self, sender):
        """The printed document's part of the fax the sender filed, in whichever folder it is."""
        for mailbox in sender.mailboxes():
            for folder in mailbox.get("folders", []):
                for message in folder["messages"]:
                    for part in message["parts"]:
                        if part["description"] == TITLE and "fax_image" in part:
                            return part
        raise AssertionError(f"no fax of '{TITLE}' in {sender.mailboxes()}")

    def stored(self, kexora, path):
        return path.replace("<<DefDir>>", kexora.data_dir.rstrip("/"))


if __name__ == "__main__":
    kxjourney.main()
