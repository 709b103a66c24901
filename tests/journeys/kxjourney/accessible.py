"""Controls of a running program found through the accessibility bus (AT-SPI), by the accessible
name and role a screen reader would use, and their place on the screen.

pyatspi connects to the bus named by the environment when it is first imported, so the import
waits until the desktop exists."""

import os
import re

from .wait import wait_until

_pyatspi = None

# What a screen reader's user comes to by Tab and must hear named.
NAMED_ROLES = {"push button", "check box", "toggle button", "radio button", "text",
               "password text", "combo box", "list", "tree", "tree table", "table", "slider",
               "spin button", "page tab"}


def _atspi(env):
    global _pyatspi
    if _pyatspi is None:
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = env["DBUS_SESSION_BUS_ADDRESS"]
        os.environ["DISPLAY"] = env["DISPLAY"]
        import pyatspi
        _pyatspi = pyatspi
    return _pyatspi


class Control:
    """One accessible object: its name, role, state and place."""

    def __init__(self, accessible, atspi):
        self._acc = accessible
        self._atspi = atspi

    @property
    def name(self):
        return self._acc.name or ""

    @property
    def role(self):
        return self._acc.getRoleName()

    @property
    def description(self):
        return self._acc.description or ""

    def states(self):
        return {self._atspi.stateToString(s) for s in self._acc.getState().getStates()}

    def has_state(self, state):
        return state in self.states()

    @property
    def checked(self):
        return self.has_state("checked")

    @property
    def focused(self):
        return self.has_state("focused")

    @property
    def enabled(self):
        return self.has_state("enabled")

    @property
    def showing(self):
        return self.has_state("showing")

    def extents(self):
        """(x, y, width, height) on the screen."""
        box = self._acc.queryComponent().getExtents(self._atspi.DESKTOP_COORDS)
        return box.x, box.y, box.width, box.height

    def centre(self):
        x, y, w, h = self.extents()
        return x + w // 2, y + h // 2

    def text(self):
        """The text of an edit or a label."""
        try:
            text = self._acc.queryText()
            return text.getText(0, text.characterCount)
        except NotImplementedError:
            return self.name

    def labels(self):
        """The names of the labels that label the object (its labelled-by relations): what a
        screen reader says for a drop-down list, whose own name is its choice."""
        names = []
        for relation in self._acc.getRelationSet():
            if relation.getRelationType() == self._atspi.RELATION_LABELLED_BY:
                names += [relation.getTarget(i).name or ""
                          for i in range(relation.getNTargets())]
        return names

    def value(self):
        return self._acc.queryValue().currentValue

    def actions(self):
        """The names of the object's actions (a key's "Press")."""
        try:
            action = self._acc.queryAction()
        except NotImplementedError:
            return []
        return [action.getName(i) for i in range(action.nActions)]

    def do_action(self, name):
        """Does the named action, as a screen reader's user does."""
        action = self._acc.queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        action.doAction(names.index(name))

    def children(self):
        return [Control(c, self._atspi) for c in self._acc if c is not None]

    def walk(self, showing_only=False):
        """This object and its descendants, depth first; with showing_only, what is hidden and
        everything below it is passed over (a dialog's other pages, closed menus)."""
        stack = [self._acc]
        while stack:
            acc = stack.pop()
            if acc is None:
                continue
            control = Control(acc, self._atspi)
            try:
                if showing_only and acc is not self._acc and not control.showing:
                    continue
                count = acc.childCount
                children = [acc.getChildAtIndex(i) for i in range(count)]
            except Exception:  # an object gone while it was walked
                continue
            yield control
            stack.extend(reversed(children))

    def find_all(self, name=None, role=None, showing=True):
        """Descendants whose accessible name matches the regular expression (whole; mnemonic
        ampersands are not part of accessible names) and whose role is the one given; only the
        showing ones unless told otherwise."""
        found = []
        for control in self.walk(showing_only=showing):
            try:
                if role is not None and control.role != role:
                    continue
                if name is not None and not re.fullmatch(name, control.name):
                    continue
            except Exception:
                continue
            found.append(control)
        return found

    def __repr__(self):
        return f"<{self.role} '{self.name}'>"


class AccessibleApp:
    """The accessible tree of one process."""

    def __init__(self, env, pid):
        self._env = env
        self._pid = pid
        self._atspi = _atspi(env)

    def root(self):
        desktop = self._atspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            try:
                if app is not None and app.get_process_id() == self._pid:
                    return Control(app, self._atspi)
            except Exception:
                continue
        return None

    def find_all(self, name=None, role=None, window=None, showing=True):
        root = self.root()
        if root is None:
            return []
        if window is not None:
            frames = [c for c in root.children() if re.fullmatch(window, c.name)]
            return [f for frame in frames for f in frame.find_all(name, role, showing)]
        return root.find_all(name, role, showing)

    def nameless(self, window):
        """The controls of the window a user can reach with Tab that a screen reader cannot name:
        without a name, or with one that has no word in it ("..."); a drop-down list without a
        label, since the bus gives it its choice for a name."""
        found = []
        for control in self.find_all(window=window):
            try:
                if control.role not in NAMED_ROLES or not control.has_state("focusable"):
                    continue
                names = control.labels() if control.role == "combo box" else [control.name]
                if not any(re.search(r"\w", name) for name in names):
                    found.append(control)
            except Exception:  # gone while it was looked at
                continue
        return found

    def wait(self, name=None, role=None, window=None, timeout=60):
        """The one control that matches, once it is there."""
        found = []

        def look():
            found[:] = self.find_all(name, role, window)
            return found

        wait_until(look, timeout=timeout, what=f"a {role or 'control'} named '{name}'",
                   explain=lambda: f"top-level: {self.root().children() if self.root() else []}")
        return found[0]

    def dump(self):
        """The whole tree as text, for a journey being written."""
        root = self.root()
        lines = []
        if root is None:
            return "(no accessible application)"
        for control in root.walk():
            try:
                lines.append(f"{control.role}: '{control.name}' {control.extents()}")
            except Exception:
                pass
        return "\n".join(lines)
