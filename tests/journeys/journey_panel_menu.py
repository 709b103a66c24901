"""The panel's menu opens from the key at the caption's left and opens the About box, which a click
closes; the screenshot of the menu shows Always on Top once, and a screen reader finds the
menu's items."""

import kxjourney
from kxjourney.kexora import PANEL_TITLE
from kxjourney.panel import CAPTION, started


class PanelMenu(kxjourney.Journey):
    def test_the_panels_menu_opens_from_its_key_and_opens_the_about_box(self):
        kexora, panel = started(self)
        # The caption's left square is the menu's key; the menu opens below it.
        x, y, width, height = panel.place(CAPTION)
        kexora.desktop.click(x + height // 2, y + height // 2)
        kxjourney.wait_until(lambda: panel.is_light(x + 4, y + height + 10, 100, 40),
                             what="the panel's menu below its key")
        self.shot("panel-menu")
        # A screen reader finds it under the panel, its items named.
        items = kxjourney.wait_until(
            lambda: [c.name for c in kexora.accessible.find_all(None, "menu item",
                                                                 window=PANEL_TITLE)],
            what="the menu's items on the bus")
        self.assertIn("About Kexora...", items)
        before = {w.id for w in kexora.windows()}
        kexora.desktop.key("a")  # About Kexora...
        about = kxjourney.wait_until(
            lambda: [w for w in kexora.windows() if w.id not in before and w.width > 100],
            what="the About box", explain=lambda: str(kexora.windows()))[0]
        kxjourney.wait_until(lambda: not panel.is_light(about.x + 10, about.y + 10, 200, 100),
                             what="the About box's picture")
        self.shot("about-box", about)
        # A click on it closes it.
        kexora.desktop.click(about.x + about.width // 2, about.y + about.height // 2)
        kxjourney.wait_until(lambda: about.id not in {w.id for w in kexora.windows()},
                             what="the About box to close")
        self.assertTrue(kexora.alive())


if __name__ == "__main__":
    kxjourney.main()
