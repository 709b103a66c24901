"""A fax to the program's modem line: efax, a fax program nobody here wrote, sends two pages from
the other modem of the simulated pair. The answering machine answers the call as a voice call,
hears the fax's calling tone, and the modem takes the fax in its fax class (Class 1); the two pages
are in the Inbox pel for pel as efax sent them (below the header line efax writes over the top of
each page), and the modem is back in voice mode for the next call. In full duplex the program hears
the calling tone in the call's sound; in half duplex the modem plays the greeting and reports the
tone itself."""

import os

import kxjourney
from kxjourney import faxes, modem, wait_until
from kxjourney.modem import modemsim

INBOX = 1
PAGES = 2


class ModemFax(modem.ModemJourney):
    def fax_from_efax(self, duplex):
        pair = self.modem_pair(duplex)
        kexora = self.modem_kexora(pair)
        pages = []
        for n in range(1, PAGES + 1):
            page = os.path.join(pair.dir, f"page{n}.tif")
            # Long enough that efax takes more than a second over each (it divides by the time).
            modemsim.text_page(f"Kexora modem line\nfax page {n} of {PAGES}\n0123456789\n", page,
                               "215x120mm")
            pages.append(page)
        sender = modemsim.efax(pair.dir, pair.port["b"], "-l", "202", "-t", "201", *pages)
        self.addCleanup(lambda: sender.poll() is None and sender.kill())

        def report():
            return self.efax_report(pair, kexora, "efax-send")

        self.assertEqual(modemsim.wait_process(sender, "efax sending", 240), 0, report())

        def received():
            parts = [p for m in kexora.folder(0, INBOX) or [] for p in m["parts"]
                     if "fax_image" in p]
            return parts[0] if parts else None

        wait_until(received, timeout=60, what="the fax in the Inbox", explain=report)
        stored = received()["fax_image"].replace("<<DefDir>>", kexora.data_dir.rstrip("/"))
        got = faxes.pels(stored)
        self.assertEqual(len(got), PAGES, report())
        for n, page in enumerate(pages):
            (width, height, rows), = faxes.pels(page)
            got_width, got_height, got_rows = got[n]
            self.assertEqual(got_width, width)
            # efax's page is longer by its header, if at all: the two are lined up at the foot.
            offset = got_height - height
            self.assertGreaterEqual(offset, 0)
            per_row = (width + 7) // 8
            top = max(0, modemsim.EFAX_HEADER_ROWS - offset)
            self.assertTrue(got_rows[(offset + top) * per_row:] == rows[top * per_row:],
                            f"page {n + 1} differs from what efax sent")
        pair.wait_line("a", "idle")
        wait_until(lambda: pair.status("a").get("class") == "8", timeout=30,
                   what="the modem back in voice mode", explain=report)
        self.assertNotIn("could not", kexora.error_log())
        self.assertEqual(kexora.terminate(), 0)

    def test_a_fax_from_efax_over_a_full_duplex_modem_arrives_pel_for_pel(self):
        self.fax_from_efax("full")

    def test_a_fax_from_efax_over_a_half_duplex_modem_arrives_pel_for_pel(self):
        self.fax_from_efax("half")


if __name__ == "__main__":
    kxjourney.main()
