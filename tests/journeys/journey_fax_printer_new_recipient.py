"""A document printed to the fax printer, for a recipient typed in as a new address in the
recipient dialog: the fax goes to the fax machine that waits on the line, and leaves the Outbox
for Sent Mail. With no fax machine on the line it waits in the Outbox, and Message > Send asks
whether to send it again, since it was tried."""

import os
import subprocess

import kxjourney

# The recipients dialog of a printed document.
RECIPIENTS = r"Recipients - .*"
OUTBOX = 2
SENT_MAIL = 3


def pdf_document(path):
    """One page of text in PDF, written by Ghostscript."""
    subprocess.run(["gs", "-q", "-dNOPAUSE", "-dBATCH", "-sDEVICE=pdfwrite", f"-sOutputFile={path}",
                    "-c", "/Helvetica findfont 36 scalefont setfont 72 600 moveto "
                          "(Delivery on Monday) show showpage"],
                   check=True, capture_output=True)
    return path


class FaxPrinterNewRecipient(kxjourney.Journey):
    def test_print_to_a_new_address(self):
        self.print_to_new_address(keep_in_phone_book=False)

    def test_print_to_a_new_address_kept_in_the_phone_book(self):
        self.print_to_new_address(keep_in_phone_book=True)

    def test_a_fax_that_found_no_fax_machine_is_sent_again_from_the_outbox(self):
        # Nobody waits on the line: the fax cannot start and waits in the Outbox.
        kexora, printer = self.start_and_print()
        self.choose_new_address(kexora, keep_in_phone_book=False)
        kxjourney.wait_until(lambda: "could not be started" in kexora.error_log(),
                             what="the fax's failed start reported", explain=kexora.error_log)
        printer.wait(timeout=60)
        self.assertEqual(len(kexora.folder(0, OUTBOX) or []), 1)

        # Message > Send on it, once a fax machine waits: tried once, it is asked about again.
        machine, received = self.fax_machine(kexora)
        mailbox = kexora.open_mailbox_window()
        kexora.click_cell(mailbox, kexora.folder_cell(mailbox, "Outbox"))
        kexora.click_cell(mailbox, kexora.message_cell(mailbox, ".*letter.pdf"))
        kexora.click("Message", "menu item", window=mailbox.title)
        kexora.click("Send", "menu item", window=mailbox.title)
        labels = lambda: [c.name for c in kexora.accessible.find_all(role="label")]
        kxjourney.wait_until(lambda: "Do you want to send this message again?" in labels(),
                             what="the question before sending again", explain=lambda: labels())
        kexora.click("&?Yes", "push button")
        self.assert_delivered(kexora, machine, received)

    def start_and_print(self):
        kexora = self.start_kexora()
        kexora.setup(mode="answering")
        printer = kexora.start_companion(
            "print", pdf_document(os.path.join(self.workdir, "letter.pdf")))
        return kexora, printer

    def fax_machine(self, kexora):
        received = os.path.join(self.workdir, "received.tif")
        return kexora.start_companion("line", "answer", "--receive-fax", received), received

    def choose_new_address(self, kexora, keep_in_phone_book):
        """The recipient dialog of the print job: a new address typed in, then OK."""
        kexora.wait_window(RECIPIENTS)
        kexora.click("New Entry...", "push button", window=RECIPIENTS)
        self.assert_named(kexora, kexora.wait_window("New Address"))
        kexora.click("First name:", "text", window="New Address")
        self.desktop.type_text("Nora")
        kexora.click("Last name:", "text", window="New Address")
        self.desktop.type_text("Quill")
        number = kexora.click("Number:", "text", window="New Address")
        self.desktop.type_text("5550202")
        kxjourney.wait_until(lambda: number.text() == "5550202", what="the number typed")
        if keep_in_phone_book:
            kexora.choose("Add this address to the phone book", window="New Address")
        self.shot("new-address", kexora.wait_window("New Address"))
        kexora.click("OK", "push button", window="New Address")
        kexora.wait_no_window("New Address")
        self.shot("recipients", kexora.wait_window(RECIPIENTS))
        kexora.click("OK", "push button", window=RECIPIENTS)
        kexora.wait_no_window(RECIPIENTS)

    def print_to_new_address(self, keep_in_phone_book):
        kexora, printer = self.start_and_print()
        machine, received = self.fax_machine(kexora)
        self.choose_new_address(kexora, keep_in_phone_book)
        self.assert_delivered(kexora, machine, received)
        printer.wait(timeout=60)
        self.assertNotIn("could not be started", kexora.error_log())

    def assert_delivered(self, kexora, machine, received):
        """The fax machine received the fax, which went from the Outbox to Sent Mail."""
        output = kxjourney.Output(machine)
        kxjourney.wait_until(lambda: output.read() is not None and machine.poll() is not None,
                             timeout=120, what="the fax machine to receive the fax",
                             explain=lambda: f"{output.read()}\n{kexora.error_log()}")
        self.assertEqual(machine.returncode, 0, f"{output.read()}\n{kexora.error_log()}")
        self.assertTrue(os.path.getsize(received) > 0)
        kxjourney.wait_until(lambda: (kexora.folder(0, SENT_MAIL) or []) != [],
                             what="the fax in Sent Mail",
                             explain=lambda: str(kexora.folder(0, OUTBOX)))
        self.assertEqual(kexora.folder(0, OUTBOX), [])
        self.assertEqual(kexora.terminate(), 0)


if __name__ == "__main__":
    kxjourney.main()
