"""Printing to the "Kexora Fax" queue of a real CUPS (the journey's own cupsd, the queue set up by
the installed kexora-install-cups-queue, jobs printed with lp): jobs printed while Kexora is not
running wait in the queue, its status saying why and where the program was looked for, and reach
Kexora once it runs, however long that takes; jobs printed together ask for their recipients one at a time, in the order
printed, each dialog naming its document and pages; a program started without a session runtime
folder (its fallback in the user's cache) is found; an office document, which a CUPS job carries
without its file name, is known by its content; an A4 PDF becomes A4-length fax pages whatever the
paper the job runs with; a job that cannot become a fax is ended with the real reason."""

import glob
import os
import re
import subprocess
import zipfile

import kxjourney
from kxjourney import cups, faxes, wait_until

BUILD = os.environ["KX_BUILD_TREE"]
# Any recipients dialog of a printed document, and the one of a given document.
RECIPIENTS = r"Recipients - .*"


def recipients_of(title, pages):
    return re.escape(f"Recipients - {title} ({pages} page{'' if pages == 1 else 's'})")


def write_pdf(path, paper, text):
    """One page of text in PDF on the given paper, written by Ghostscript."""
    subprocess.run(["gs", "-q", "-dNOPAUSE", "-dBATCH", "-sDEVICE=pdfwrite", f"-sPAPERSIZE={paper}",
                    "-dFIXEDMEDIA", f"-sOutputFile={path}", "-c",
                    f"/Helvetica findfont 36 scalefont setfont 72 760 moveto ({text}) show showpage"],
                   check=True, capture_output=True)
    return path


def write_odt(path, text):
    """A small OpenDocument text, as an office program saves it."""
    with zipfile.ZipFile(path, "w") as odt:
        odt.writestr(zipfile.ZipInfo("mimetype"), "application/vnd.oasis.opendocument.text")
        odt.writestr("META-INF/manifest.xml",
                     '<?xml version="1.0" encoding="UTF-8"?>\n'
                     '<manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:'
                     'manifest:1.0" manifest:version="1.2">'
                     '<manifest:file-entry manifest:full-path="/" manifest:media-type='
                     '"application/vnd.oasis.opendocument.text"/>'
                     '<manifest:file-entry manifest:full-path="content.xml" '
                     'manifest:media-type="text/xml"/></manifest:manifest>',
                     compress_type=zipfile.ZIP_DEFLATED)
        odt.writestr("content.xml",
                     '<?xml version="1.0" encoding="UTF-8"?>\n'
                     '<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:'
                     'xmlns:office:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:'
                     'text:1.0" office:version="1.2"><office:body><office:text>'
                     f'<text:p>{text}</text:p></office:text></office:body>'
                     '</office:document-content>', compress_type=zipfile.ZIP_DEFLATED)


class FaxPrinterQueue(kxjourney.Journey):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        # The program as installed, whose backend and install step name the installed intake.
        cls.prefix = os.path.join(cls.desktop_dir, "prefix")
        installed = subprocess.run([os.environ["KX_CMAKE"], "--install", BUILD,
                                    "--prefix", cls.prefix], capture_output=True, text=True)
        assert installed.returncode == 0, installed.stdout + installed.stderr

    def start_cups(self, root):
        """The journey's CUPS, its backend seeing the runtime and home folders of the program
        that will run under root, and the queue installed as root installs it."""
        for sub in ("run", "home"):
            os.makedirs(os.path.join(root, sub), mode=0o700, exist_ok=True)
        self.cups = cups.Cups(os.path.join(self.workdir, "cups"), os.path.join(root, "run"),
                              os.path.join(root, "home"))
        self.addCleanup(self.cups.stop)
        step = self.cups.run(os.path.join(self.prefix, "sbin", "kexora-install-cups-queue"))
        self.assertEqual(step.returncode, 0, step.stdout + step.stderr)
        self.assertIn("printer-is-shared=false",
                      self.cups.run("lpoptions", "-p", "Kexora_Fax").stdout)

    def wait_for_job_end(self, job):
        wait_until(lambda: job in self.cups.jobs("completed"), timeout=120,
                   what=f"job {job} to leave the queue", explain=self.cups.log)

    def test_jobs_printed_while_not_running_wait_and_come_one_at_a_time(self):
        root = os.path.join(self.workdir, "k0")
        self.start_cups(root)
        kexora = self.start_kexora(root=root)
        kexora.setup(mode="answering")
        self.assertEqual(kexora.terminate(), 0)

        # Three documents printed in a row while no Kexora runs.
        documents = [("First letter", 1), ("Second letter", 2), ("Third letter", 3)]
        jobs = []
        for title, pages in documents:
            path = kxjourney.fax_pages(os.path.join(self.workdir, f"{title}.tif"), pages)
            jobs.append(self.cups.lp("-t", title, path))
        status = lambda: self.cups.printer_status()
        wait_until(lambda: "Kexora is not running" in status(), what="the queue's status",
                   explain=status)
        # The status says where the program was looked for: the session's runtime folder and
        # the fallback in the user's cache.
        self.assertRegex(status(), r"looked in /run/user/\d+/kexora and \S+/\.cache/"
                                   r"kexora-runtime")
        self.assertEqual(self.cups.jobs(), jobs, "the jobs wait in the queue")
        self.assertEqual(self.cups.jobs("completed"), [])
        # However long: CUPS would cancel them after its own limit of three hours.
        for job in jobs:
            self.assertEqual(self.cups.job_attribute(job, "job-cancel-after"),
                             "integer: 2147483647")

        # Kexora starts: the jobs reach it and their dialogs come one after another, in order.
        kexora = self.start_kexora(root=root)
        for n, (title, pages) in enumerate(documents):
            dialog = kexora.wait_window(recipients_of(title, pages), timeout=120)
            if n == 0:
                # The later jobs have reached the program too, and wait behind this one.
                for job in jobs:
                    self.wait_for_job_end(job)
                self.shot("first-of-three", dialog)
            self.assertEqual([w.title for w in kexora.windows(RECIPIENTS)], [dialog.title])
            kexora.click("Cancel", "push button", window=re.escape(dialog.title))
            kexora.wait_no_window(re.escape(dialog.title))
        self.assertEqual(kexora.windows(RECIPIENTS), [])
        self.assertNotIn("Kexora is not running", status())
        self.assertTrue(kexora.alive())
        self.assertEqual(kexora.terminate(), 0)

    def test_fallback_folder_office_document_and_real_reasons(self):
        root = os.path.join(self.workdir, "k0")
        self.start_cups(root)
        # Started without a runtime folder of a login session: the program's own fallback.
        kexora = kxjourney.Kexora(self.desktop, root)
        del kexora.env["XDG_RUNTIME_DIR"]
        self._programs.append(kexora)
        kexora.start()
        kexora.setup(mode="answering")

        # An office document, whose file name the job does not carry.
        odt = os.path.join(self.workdir, "minutes.odt")
        write_odt(odt, "Minutes of the December meeting")
        job = self.cups.lp("-t", "Minutes", odt)
        dialog = kexora.wait_window(recipients_of("Minutes", 1), timeout=240)
        self.shot("office-document", dialog)
        self.wait_for_job_end(job)
        kexora.click("Cancel", "push button", window=re.escape(dialog.title))
        kexora.wait_no_window(re.escape(dialog.title))

        # An A4 PDF: its page, waiting in the program's spool while the program asks for the
        # recipients, is A4's length (297 mm of fine lines), not Letter's.
        pdf = write_pdf(os.path.join(self.workdir, "a4.pdf"), "a4", "Terms of delivery")
        job = self.cups.lp("-t", "Terms", pdf)
        dialog = kexora.wait_window(recipients_of("Terms", 1), timeout=120)
        spooled = glob.glob(os.path.join(root, "home", ".cache", "kexora-runtime", "print", "*",
                                         "pages.tif"))
        self.assertEqual(len(spooled), 1, spooled)
        self.assertEqual([(w, h) for w, h, _ in faxes.pels(spooled[0])], [(1728, 2292)])
        self.wait_for_job_end(job)
        kexora.click("Cancel", "push button", window=re.escape(dialog.title))
        kexora.wait_no_window(re.escape(dialog.title))

        # A job that cannot become a fax ends with the reason, not a guess at the program.
        job = self.cups.lp("-t", "Binary", input="\x7fELF\0\0\0\x01 not a document\0")
        self.wait_for_job_end(job)
        reasons = lambda: "\n".join(self.cups.job_messages(job))
        wait_until(lambda: "cannot be turned into fax pages" in reasons(),
                   what="the job's reason in the log", explain=reasons)
        self.assertNotIn("running", reasons())
        self.assertIn("cannot be turned into fax pages", self.cups.printer_status())
        self.assertEqual(kexora.windows(RECIPIENTS), [])
        self.assertTrue(kexora.alive())
        self.assertEqual(kexora.terminate(), 0)


if __name__ == "__main__":
    kxjourney.main()
