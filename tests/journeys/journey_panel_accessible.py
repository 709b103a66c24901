"""A screen reader's user finds every control of the skinned panel, in every layout: each key,
switch and slider has its role, a name and an action, and a key pressed through its action does
what a click does. A menu the panel opens is found over the bus with its items named."""

import kxjourney
from kxjourney.kexora import PANEL_TITLE
from kxjourney.panel import Panel, started
from kxjourney.wait import wait_until

# What a user can press or move; each must be named and have an action.
INTERACTIVE = {"push button", "check box", "toggle button", "radio button", "slider",
               "spin button", "list"}
# The keys that show each layout, by their names, and the layout they show.
LAYOUT_KEYS = [("Voice mail", "voice mail"), ("Phone book", "phone book"),
               ("Compact layout with the call log", "call log"), ("Phone", "phone")]
PHONE_BOOK_LAYOUT = 6200
PERSON_LIST = 5095
ENTRIES_MENU_KEY = 5094


class PanelAccessible(kxjourney.Journey):
    def key(self, kexora, name):
        found = []
        wait_until(lambda: found.extend(c for c in self.controls(kexora)
                                        if c.name == name and c.role in INTERACTIVE) or found,
                   what=f"the key {name!r}", explain=lambda: str(self.controls(kexora)))
        return found[0]

    def controls(self, kexora):
        return [c for c in kexora.accessible.find_all(window=PANEL_TITLE)]

    def check_layout(self, kexora, layout):
        controls = self.controls(kexora)
        interactive = [c for c in controls if c.role in INTERACTIVE]
        unnamed = [c for c in interactive if not c.name.strip()]
        no_action = [c for c in interactive if c.role != "list" and not c.actions()]
        self.assertGreaterEqual(len(interactive), 10, f"the {layout} layout: {controls}")
        self.assertEqual(unnamed, [], f"the {layout} layout has keys without a name")
        self.assertEqual(no_action, [], f"the {layout} layout has keys without an action")
        fillers = [c for c in controls if c.role == "filler" and not c.name]
        self.assertLessEqual(len(fillers), 2, f"the {layout} layout: nameless {fillers}")
        return {(c.role, c.name) for c in controls}

    def test_every_layout_names_its_keys_and_a_key_presses_by_its_action(self):
        kexora, panel = started(self)
        seen = self.check_layout(kexora, "phone")

        # The digit key pressed as a screen reader presses it: the number display reads it.
        self.key(kexora, "1").do_action("Press")
        wait_until(lambda: any(c.description == "Number" and c.name == "1"
                               for c in kexora.accessible.find_all(role="label",
                                                                   window=PANEL_TITLE)),
                   what="the number display reading 1",
                   explain=lambda: str(kexora.accessible.find_all(role="label",
                                                                  window=PANEL_TITLE)))
        self.shot("panel-accessible-phone", panel.window())

        for key, layout in LAYOUT_KEYS:
            self.key(kexora, key).do_action("Press")
            wait_until(lambda: {(c.role, c.name) for c in self.controls(kexora)} != seen,
                       what=f"the {layout} layout")
            seen = self.check_layout(kexora, layout)
            self.shot(f"panel-accessible-{layout.replace(' ', '-')}", panel.window())

    def test_the_menu_of_a_persons_entries_names_its_items(self):
        first = self.start_kexora()
        first.setup(mode="answering")
        self.assertEqual(first.terminate(), 0)
        first.probe("person", "Carol", "Caller", "phone", "Mobile", "5550101",
                    "phone", "Work", "5550102", "phone", "Home", "5550103")
        kexora = self.start_kexora(root=first.root)
        panel = Panel(kexora)
        self.key(kexora, "Phone book").do_action("Press")
        book = kexora.control("Phone book", "list", window=PANEL_TITLE)
        wait_until(lambda: book.extents()[2] > 0, what="the phone-book layout's list shown")
        x, y, width, _ = panel.place(PERSON_LIST, PHONE_BOOK_LAYOUT)
        self.desktop.click(x + width // 3, y + 8)
        wait_until(lambda: self.shown("5550101", kexora), what="Carol's first number shown",
                   explain=lambda: str(self.labels(kexora)))

        # The key opens the menu of the person's other entries; the bus has it under the
        # panel, its items named by the entries.
        panel.click(ENTRIES_MENU_KEY, PHONE_BOOK_LAYOUT)
        items = []
        wait_until(lambda: items.extend(c.name for c in self.menu_items(kexora)) or items,
                   what="the menu's items on the bus", explain=kexora.accessible.dump)
        self.assertEqual(len(items), 2, items)
        self.assertTrue(any("Work" in item for item in items), items)
        self.assertTrue(any("Home" in item for item in items), items)
        self.assertTrue(kexora.accessible.find_all(None, "popup menu", window=PANEL_TITLE)
                        or kexora.accessible.find_all(None, "menu", window=PANEL_TITLE))
        self.shot("panel-accessible-entries-menu")
        # The item chosen by the keyboard is the one the display then shows; the menu leaves the
        # tree with its window.
        self.desktop.key("Down", "Return")
        wait_until(lambda: not self.menu_items(kexora), what="the menu gone from the bus")
        wait_until(lambda: self.shown("5550102", kexora) or self.shown("5550103", kexora),
                   what="the chosen entry shown", explain=lambda: str(self.labels(kexora)))
        self.assertEqual(kexora.terminate(), 0)

    def menu_items(self, kexora):
        return kexora.accessible.find_all(None, "menu item", window=PANEL_TITLE)

    def shown(self, number, kexora):
        return any(number in label for label in self.labels(kexora))

    def labels(self, kexora):
        return [c.name for c in kexora.accessible.find_all(role="label", window=PANEL_TITLE)]


if __name__ == "__main__":
    kxjourney.main()
