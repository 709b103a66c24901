"""A received three-page fax: its part opens from the mailbox window with Enter and with
Message > Open, pages and zooms, offers its save and export dialogs to a screen reader, takes the
annotation tools from the Fax menu, is annotated, closed with its changes saved, and shows them
when it opens again; printed into a file and previewed from the viewer's tool bar."""

import os
import re

import kxjourney


class FaxViewer(kxjourney.Journey):
    def open_part(self, kexora, mailbox, how):
        cell = kexora.message_cell(mailbox, "3 pages")
        x, y = cell.centre()
        # Not where the last opening clicked: two clicks on one spot within the double-click
        # time are a double click, which would open the part itself rather than the menu.
        if how != "Enter":
            x = cell.extents()[0] + cell.extents()[2] // 4
        self.desktop.click(x, y)
        if how == "Enter":
            self.desktop.key("Return")
        else:
            kexora.click("Message", "menu item", window=mailbox.title)
            kexora.click("Open.*", "menu item", window=mailbox.title)
        return kexora.wait_window(r".*\[Fax 1 - Page 1 of 3\]")

    def close(self, viewer):
        self.kexora.close_by_keys(viewer)

    def test_open_page_zoom_annotate_and_reopen(self):
        kexora = self.kexora = self.start_kexora()
        kexora.setup(mode="answering")
        self.send_fax(kexora, "5550105", 3)
        mailbox = kexora.open_mailbox_window()
        for how in ("Enter", "Message > Open"):
            with self.subTest(how=how):
                viewer = self.open_part(kexora, mailbox, how)
                self.close(viewer)
                kexora.wait_no_window(r".*\[Fax 1.*")
        self.assertNotIn("no window for it", kexora.error_log())

        # Paging and zooming from the Page menu.
        viewer = self.open_part(kexora, mailbox, "Enter")
        self.assert_named(kexora, viewer)
        kexora.click("Page", "menu item", window=re.escape(viewer.title))
        kexora.click("Next Page", "menu item", window=re.escape(viewer.title))
        viewer = kexora.wait_window(r".*\[Fax 1 - Page 2 of 3\]")
        kexora.click("Page", "menu item", window=re.escape(viewer.title))
        kexora.click("Zoom In", "menu item", window=re.escape(viewer.title))

        # The save and export dialogs name their lists for a screen reader; Escape closes them.
        for item, title in (("Save As...", "Save As"), ("Export Page...", "Export Page")):
            with self.subTest(dialog=title):
                kexora.click("Fax", "menu item", window=re.escape(viewer.title))
                kexora.click(re.escape(item), "menu item", window=re.escape(viewer.title))
                dialog = kexora.wait_window(f"^{title}$")
                self.assert_named(kexora, dialog)
                self.shot(title.lower().replace(" ", "-"), dialog)
                kexora.keys_to(dialog, "Escape")
                kexora.wait_no_window(f"^{title}$")

        # The annotation tools, switched on from the Fax menu, are there in the next viewer.
        kexora.click("Fax", "menu item", window=re.escape(viewer.title))
        kexora.click("Annotation Tools", "menu item", window=re.escape(viewer.title))
        kexora.click("OK", "push button")
        self.close(viewer)
        kexora.wait_no_window(r".*\[Fax 1.*")
        viewer = self.open_part(kexora, mailbox, "Enter")
        kexora.click("Annotation", "menu item", window=re.escape(viewer.title))
        kexora.click("Rectangle", "menu item", window=re.escape(viewer.title))
        page = self.page_area(kexora, viewer)
        x, y = page[0] + 60, page[1] + 130
        self.assertEqual(self.dark_pixels(x - 4, y - 4, 210, 100), 0, "the page is blank there")
        self.desktop.drag(x, y, x + 200, y + 90)
        self.shot("annotated-fax", kexora.wait_window(r".*\[Fax 1 - Page 1 of 3\]"))

        # Closed, the changes are saved on the question; opened again they are on the page.
        self.close(viewer)
        kexora.click("Yes", "push button")
        kexora.wait_no_window(r".*\[Fax 1.*")
        viewer = self.open_part(kexora, mailbox, "Enter")
        # Burnt into the page: its outline, some 580 pixels round, grey at the page's scale.
        kxjourney.wait_until(lambda: self.dark_pixels(x - 4, y - 4, 210, 100) > 300,
                             what="the rectangle on the page again")
        self.shot("annotated-fax-reopened", viewer)
        self.assertEqual(kexora.terminate(), 0)

    def test_the_pages_open_after_the_list_is_filled_again(self):
        """A new message fills the message list again. The first fax's pages, chosen with a
        click before it came, open with Message > Open or with Enter (the pages still chosen,
        the message pane still the one with the keyboard), and a double click on them opens
        them: never the message without its part."""
        kexora = self.kexora = self.start_kexora()
        kexora.setup(mode="answering")
        self.send_fax(kexora, "5550107", 3)
        mailbox = kexora.open_mailbox_window()
        self.close(self.open_part(kexora, mailbox, "Enter"))
        kexora.wait_no_window(r".*\[Fax 1.*")
        cases = (("5550108", "Message > Open"), ("5550109", "Enter"), ("5550110", "double click"))
        for number, how in cases:
            with self.subTest(how=how):
                if how != "double click":
                    kexora.click_cell(mailbox, kexora.message_cell(mailbox, "3 pages"))
                arrived = len(self.cells(kexora, mailbox, "2 pages")) + 1
                self.send_fax(kexora, number, 2)
                kxjourney.wait_until(
                    lambda: len(self.cells(kexora, mailbox, "2 pages")) == arrived,
                    what="the new fax in the message list")
                if how == "Message > Open":
                    kexora.click("Message", "menu item", window=mailbox.title)
                    kexora.click("Open.*", "menu item", window=mailbox.title)
                elif how == "Enter":
                    kexora.keys_to(mailbox, "Return")
                else:
                    kexora.click_cell(mailbox, kexora.message_cell(mailbox, "3 pages"), double=True)
                viewer = kexora.wait_window(r"5550107 - \[Fax 1 - Page 1 of 3\]")
                # In front before its page is read from the screen: the window manager may map a
                # window opened from another window's menu behind that window.
                self.desktop.activate(viewer)
                kxjourney.wait_until(
                    lambda: self.desktop.active_window_id() == int(viewer.id, 16),
                    what="the viewer in front", explain=self.desktop.describe)
                # The first page's "Page 1", printed large near its top, is on the screen.
                x, y = self.page_area(kexora, viewer)
                kxjourney.wait_until(lambda: self.dark_pixels(x, y, 400, 250) > 200,
                                     what="the first page's print in the viewer")
                self.shot("pages-after-refill-" + re.sub(r"\W+", "-", how.lower()), viewer)
                self.close(viewer)
                kexora.wait_no_window(r".*\[Fax 1.*")
        self.assertEqual(kexora.terminate(), 0)

    def cells(self, kexora, mailbox, name):
        """The message tree's items of that name as they show now."""
        return kexora.message_cells(mailbox, name)

    def test_print_to_a_file_and_preview_from_the_tool_bar(self):
        """The viewer's tool-bar Print opens the print dialog, which prints the fax into a PDF
        file; Print Preview titles the viewer while the preview shows, and no longer once it is
        closed."""
        kexora = self.kexora = self.start_kexora()
        kexora.setup(mode="answering")
        self.send_fax(kexora, "5550106", 3)
        mailbox = kexora.open_mailbox_window()
        viewer = self.open_part(kexora, mailbox, "Enter")
        window = re.escape(viewer.title)

        kexora.click("Print", "push button", window=window)
        dialog = kexora.wait_window("Print")
        self.assert_named(kexora, dialog)
        pdf = os.path.join(self.workdir, "printed fax.pdf")
        output = kexora.click("Output file:", "text", window="Print")
        self.desktop.key("ctrl+a")
        self.desktop.type_text(pdf)
        kxjourney.wait_until(lambda: output.text() == pdf, what="the output file typed")
        self.shot("print-dialog", dialog)
        kexora.click("Print", "push button", window="Print")
        kexora.wait_no_window("Print")

        def printed():
            try:
                with open(pdf, "rb") as f:
                    data = f.read()
            except FileNotFoundError:
                return False
            return data.startswith(b"%PDF") and data.rstrip().endswith(b"%%EOF")

        kxjourney.wait_until(printed, what="the fax printed into the PDF file")
        with open(pdf, "rb") as f:
            self.assertIn(b"/Count 3", f.read(), "all three pages printed")

        kexora.click("Print Preview", "push button", window=window)
        preview = kexora.wait_window(r"Fax 1 - Print Preview")
        kexora.wait_window(r".*\[Fax 1 - Print Preview\]")
        self.shot("print-preview", preview)
        kexora.close_by_title_bar(preview)
        kexora.wait_no_window(r"Fax 1 - Print Preview")
        kexora.wait_window(r".*\[Fax 1 - Page 1 of 3\]")
        self.assertFalse(kexora.windows(r".*Print Preview.*"))
        self.assertEqual(kexora.terminate(), 0)

    def page_area(self, kexora, viewer):
        """The top left corner of the page as the viewer shows it: the part windows' area, under
        the fax's tool bar."""
        controls = kexora.accessible.find_all(None, None, window=re.escape(viewer.title))
        area = max((c for c in controls if c.role == "layered pane"),
                   key=lambda c: c.extents()[2] * c.extents()[3])
        x, y, _, _ = area.extents()
        bars = [c for c in controls if c.role == "tool bar" and c.extents()[1] == y]
        return x, y + (bars[0].extents()[3] if bars else 0)

    def dark_pixels(self, x, y, width, height):
        data = self.desktop.pixels(x, y, width, height)
        # Not white: the page's ink as shown at any scale.
        return sum(1 for i in range(0, len(data) - 2, 3) if max(data[i:i + 3]) < 200)


if __name__ == "__main__":
    kxjourney.main()
