"""Every control of a window clicked once, as a user tries a dialog: each must answer."""

import re

from .wait import WaitTimeout, wait_until

# Ends a dialog rather than showing a response of its own.
CLOSING = {"OK", "Cancel"}


def page_state(kexora, window):
    """What a click may change on a page: the controls' names, enabling and checks, and what
    each list to drop down shows (its accessible name)."""
    return [(c.role, c.name, c.enabled, c.checked)
            for c in kexora.accessible.find_all(window=window)
            if c.role in ("check box", "radio button", "push button", "text", "page tab",
                          "combo box")]


class Exerciser:
    """Clicks every enabled control of a window once and waits for its answer: a check box
    toggles (and is set back), a radio button is chosen, an edit takes the focus, a button opens
    a window (closed again) or changes what the page shows (a second click sets a renamed button
    back; a button named "..." must open a window). Every control a screen reader reaches, on the page and in each window a button opens,
    must have a name."""

    def __init__(self, journey, kexora, unseen=()):
        """unseen: names of buttons whose answer cannot be seen on the journey's desktop (Play,
        with no sound device there, silently plays nothing); they are not clicked."""
        self.journey = journey
        self.kexora = kexora
        self.unseen = set(unseen)
        self.done = set()
        self.page = None

    def window_ids(self):
        return {w.id for w in self.kexora.windows()}

    def close_new_windows(self, before):
        for window in [w for w in self.kexora.windows() if w.id not in before]:
            self.journey.shot(f"opened-{re.sub(r'[^A-Za-z0-9]+', '-', window.title)}", window)
            self.check_names(re.escape(window.title))
            self.kexora.desktop.activate(window)
            self.kexora.desktop.key("Escape")
            try:
                wait_until(lambda: window.id not in self.window_ids(), timeout=10,
                           what=f"'{window.title}' to close on Escape")
            except WaitTimeout:
                self.kexora.desktop.activate(window)
                self.kexora.desktop.key("alt+F4")
                wait_until(lambda: window.id not in self.window_ids(),
                           what=f"'{window.title}' to close")

    def check_names(self, window):
        self.journey.assertEqual(self.kexora.accessible.nameless(window), [],
                                 f"controls of '{window}' without a name")

    def find(self, window, place):
        """The control at that place now (a page may make its controls again)."""
        for control in self.kexora.accessible.find_all(window=window):
            try:
                if self.place(window, control) == place:
                    return control
            except Exception:  # gone while it was looked at
                continue
        return None

    def place(self, window, control):
        return (window, self.page, control.role, control.extents())

    def respond(self, control, window):
        desktop = self.kexora.desktop
        what = f"{control.role} '{control.name}' of '{window}' to respond"
        place = self.place(window, control)
        x, y = control.centre()
        if control.role == "check box":
            before = control.checked
            desktop.click(x, y)
            wait_until(lambda: self.find(window, place).checked != before, what=what)
            desktop.click(x, y)
            wait_until(lambda: self.find(window, place).checked == before, what=what + " again")
        elif control.role == "radio button":
            desktop.click(x, y)
            wait_until(lambda: self.find(window, place).checked, what=what)
        elif control.role == "text":
            desktop.click(x, y)
            wait_until(lambda: self.find(window, place).focused, what=what)
        elif control.role == "push button":
            windows = self.window_ids()
            state = page_state(self.kexora, window)
            name = control.name
            # A button whose name ends in "..." opens a window: nothing else is its answer (a
            # change on the page may come first, and the window after it).
            opens = name.endswith("...")
            desktop.click(x, y)
            wait_until(lambda: self.window_ids() - windows
                       or (not opens and page_state(self.kexora, window) != state), what=what)
            self.close_new_windows(windows)
            now = self.find(window, place)
            if now is not None and now.name != name:  # Play became Stop
                desktop.click(x, y)
                wait_until(lambda: self.find(window, place).name == name, what=what + " back")

    def exercise(self, window):
        """Every enabled control that shows in the window, each place once; the controls are
        looked for again after each click, which may enable, disable or make others."""
        count = 0
        self.page = shown_page(self.kexora, window)
        self.check_names(window)
        while True:
            todo = []
            for control in self.kexora.accessible.find_all(window=window):
                try:
                    if (control.role in ("check box", "radio button", "push button", "text")
                            and control.enabled and control.name not in CLOSING
                            and control.name not in self.unseen
                            and self.place(window, control) not in self.done):
                        todo.append(control)
                        break
                except Exception:  # gone while it was looked at
                    continue
            if not todo:
                return count
            self.done.add(self.place(window, todo[0]))
            self.respond(todo[0], window)
            count += 1


def pages(kexora, window):
    """The names of a property sheet's pages, in tab order."""
    return [t.name for t in kexora.accessible.find_all(role="page tab", window=window)]


def show_page(kexora, name, window):
    """Clicks a page's tab and waits until the sheet shows that page (its tab row then bears
    the page's name)."""
    kexora.click(name, "page tab", window=window)
    wait_until(lambda: shown_page(kexora, window) == name, what=f"the page '{name}'")


def shown_page(kexora, window):
    rows = kexora.accessible.find_all(role="page tab list", window=window)
    return rows[0].name if rows else None
