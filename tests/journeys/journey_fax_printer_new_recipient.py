"""A document printed to the fax printer, for a recipient typed in as a new address in the
recipient dialog: the fax goes to the fax machine that waits on the line, and leaves the Outbox
for Sent Mail."""

import os
import subprocess

import kxjourney

OUTBOX = 2
SENT_MAIL = 3
STATUS_SENT = 3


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

    def print_to_new_address(self, keep_in_phone_book):
        kexora = self.start_kexora()
        kexora.setup(mode="answering")
        received = os.path.join(self.workdir, "received.tif")
        machine = kexora.start_companion("line", "answer", "--receive-fax", received)
        printer = kexora.start_companion(
            "print", pdf_document(os.path.join(self.workdir, "letter.pdf")))

        kexora.wait_window("Recipients")
        kexora.click("New Entry...", "push button", window="Recipients")
        kexora.wait_window("New Address")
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
        self.shot("recipients", kexora.wait_window("Recipients"))
        kexora.click("OK", "push button", window="Recipients")
        kexora.wait_no_window("Recipients")

        output = kxjourney.Output(machine)
        kxjourney.wait_until(lambda: output.read() is not None and machine.poll() is not None,
                             timeout=120, what="the fax machine to receive the fax",
                             explain=lambda: f"{output.read()}\n{kexora.error_log()}")
        self.assertEqual(machine.returncode, 0, f"{output.read()}\n{kexora.error_log()}")
        self.assertTrue(os.path.getsize(received) > 0)
        printer.wait(timeout=60)
        self.assertNotIn("could not be started", kexora.error_log())

        kxjourney.wait_until(lambda: (kexora.folder(0, SENT_MAIL) or []) != [],
                             what="the fax in Sent Mail",
                             explain=lambda: str(kexora.folder(0, OUTBOX)))
        self.assertEqual(kexora.folder(0, OUTBOX), [])
        self.assertEqual(kexora.terminate(), 0)


if __name__ == "__main__":
    kxjourney.main()
