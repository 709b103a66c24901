"""A document printed to the fax printer (kexora-print) goes out over the modem line: a new address
typed in the recipients dialog, the program's modem dials it in Class 1, and efax, a fax program
nobody here wrote, receives it on the other modem of the simulated pair (efax does not do error
correction, so the fax goes without). The pages efax received are those the program keeps in Sent
Mail (its cover page and the two printed pages), pel for pel, below the header line the program
writes over the top of each page."""

import os
import subprocess

import kxjourney
from kxjourney import faxes, modem, wait_until
from kxjourney.modem import modemsim

RECIPIENTS = r"Recipients - .*"
OUTBOX = 2
SENT_MAIL = 3
# The far modem's number on the simulated exchange.
FAR_NUMBER = "202"
# The rows of the program's page header, and a margin: the pages are compared below them.
HEADER_ROWS = 64


def two_page_pdf(path):
    """Two pages of text in PDF, written by Ghostscript."""
    subprocess.run(["gs", "-q", "-dNOPAUSE", "-dBATCH", "-sDEVICE=pdfwrite", f"-sOutputFile={path}",
                    "-c", "/Helvetica findfont 36 scalefont setfont "
                          "72 600 moveto (Delivery on Monday) show showpage "
                          "72 400 moveto (Page two: 0123456789) show showpage"],
                   check=True, capture_output=True)
    return path


class ModemFaxPrinted(modem.ModemJourney):
    def test_a_printed_document_reaches_efax_over_the_modem_pel_for_pel(self):
        pair = self.modem_pair("full")
        kexora = self.modem_kexora(pair)
        printer = kexora.start_companion(
            "print", two_page_pdf(os.path.join(self.workdir, "letter.pdf")))

        kexora.wait_window(RECIPIENTS, timeout=120)
        kexora.click("New Entry...", "push button", window=RECIPIENTS)
        kexora.wait_window("New Address")
        kexora.click("First name:", "text", window="New Address")
        self.desktop.type_text("Efax")
        number = kexora.click("Number:", "text", window="New Address")
        self.desktop.type_text(FAR_NUMBER)
        wait_until(lambda: number.text() == FAR_NUMBER, what="the number typed")
        kexora.click("OK", "push button", window="New Address")
        kexora.wait_no_window("New Address")
        kexora.click("OK", "push button", window=RECIPIENTS)
        kexora.wait_no_window(RECIPIENTS)

        # efax answers once the far modem rings, as it does when a getty hands it the call.
        wait_until(lambda: pair.status("b").get("line") == "ringing", timeout=120,
                   what="the far modem ringing", explain=lambda: kexora.error_log())
        receiver = modemsim.efax(pair.dir, pair.port["b"], "-r", "received")
        self.addCleanup(lambda: receiver.poll() is None and receiver.kill())

        def report():
            return self.efax_report(pair, kexora, "efax-receive")

        self.assertEqual(modemsim.wait_process(receiver, "efax receiving", 240), 0, report())
        wait_until(lambda: (kexora.folder(0, SENT_MAIL) or []) != [], timeout=60,
                   what="the fax in Sent Mail", explain=report)
        self.assertEqual(kexora.folder(0, OUTBOX), [])
        printer.wait(timeout=60)

        # The cover page the program puts first, then the two printed pages.
        sent = [page for m in kexora.folder(0, SENT_MAIL) for p in m["parts"] if "fax_image" in p
                for page in faxes.pels(p["fax_image"].replace("<<DefDir>>",
                                                              kexora.data_dir.rstrip("/")))]
        self.assertEqual(len(sent), 3, str(kexora.folder(0, SENT_MAIL)))
        for n, (width, height, rows) in enumerate(sent):
            received = os.path.join(pair.dir, f"received.{n + 1:03}")
            (got_width, got_height, got_rows), = faxes.pels(received)
            self.assertEqual(got_width, width)
            # The header line, if any, lengthens the page at its top: lined up at the foot.
            offset = got_height - height
            self.assertGreaterEqual(offset, 0)
            per_row = (width + 7) // 8
            top = max(0, HEADER_ROWS - offset)
            self.assertTrue(got_rows[(offset + top) * per_row:] == rows[top * per_row:],
                            f"page {n + 1} differs from what the program sent")
            self.assertTrue(any(rows[top * per_row:]), f"page {n + 1} has no text")
        self.assertFalse(os.path.exists(os.path.join(pair.dir, "received.004")))
        self.assertNotIn("could not", kexora.error_log())
        self.assertEqual(kexora.terminate(), 0)


if __name__ == "__main__":
    kxjourney.main()
