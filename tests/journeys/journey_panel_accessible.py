"""A screen reader's user finds every control of the skinned panel, in every layout: each key,
switch and slider has its role, a name and an action, and a key pressed through its action does
what a click does."""

import kxjourney
from kxjourney.kexora import PANEL_TITLE
from kxjourney.panel import started
from kxjourney.wait import wait_until

# What a user can press or move; each must be named and have an action.
INTERACTIVE = {"push button", "check box", "toggle button", "radio button", "slider",
               "spin button", "list"}
# The keys that show each layout, by their names, and the layout they show.
LAYOUT_KEYS = [("Voice mail", "voice mail"), ("Phone book", "phone book"),
               ("Compact layout with the call log", "call log"), ("Phone", "phone")]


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


if __name__ == "__main__":
    kxjourney.main()
