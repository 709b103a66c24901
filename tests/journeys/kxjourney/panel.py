"""The skinned phone panel, whose keys are clicked at their places, which come from the
layout resource of the default skin (resources/skins/sleekset/layouts.rc), in pixels of the
panel's window; what a key or display shows is read from the screen."""

import os
import re

from .wait import Output, wait_until

LAYOUTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "resources",
                       "skins", "sleekset", "layouts.rc")

# Keys by the panel's command ids.
ANSWERING_MACHINE = 5014  # the phone's key that shows the answering machine
OPEN_MAILBOX = 5053
NEW_MESSAGE = 5077
OPTIONS = 5055
CALL_KEY = 5011
REDIAL_KEY = 5019
CLOSE_KEY = 5071
HELP_KEY = 5072
CAPTION = 5073
STATUS_LINE = 5050
SPEAKER_METER = 5065
SPEAKER_UP = 5006
SPEAKER_DOWN = 5004
MUTE_KEY = 5013
VOLUME_KEY = 5133  # opens the volume pop-up
CALL_LOG_LAYOUT_KEY = 5085
TERMINAL_KEY = 5057
DIAL_KEYS = {"1": 5023, "2": 5024, "3": 5025, "4": 5026, "5": 5027, "6": 5028, "7": 5029,
             "8": 5030, "9": 5031, "*": 5032, "0": 5033, "#": 5034}

# The layouts of the advanced phone: the phone, which setup() leaves, the answering machine and
# the compact call log; + IN_CALL is a layout's variant during a call.
PHONE_LAYOUT = 6000
ANSWERING_LAYOUT = 6100
CALL_LOG_LAYOUT = 6300
IN_CALL = 1

_parsed = {}


def layouts():
    """Every layout of the advanced skin: {layout: {"size": (width, height), "items": {id: rect}}}.
    The source's macros are settled as its build settles them for the advanced phone (the basic
    phone's branches, KX_SKIN_BASIC, are left out)."""
    if not _parsed:
        current = None
        macros = {}
        skipping = []  # one entry a conditional: whether its lines are left out
        with open(LAYOUTS, encoding="utf-8") as source:
            for line in source:
                directive = re.match(r"\s*#\s*(ifdef|ifndef|else|endif|define)\b\s*(\S*)\s*(.*)",
                                     line)
                if directive:
                    word, name, value = directive.groups()
                    if word == "ifdef":
                        skipping.append(name == "KX_SKIN_BASIC" or name not in macros)
                    elif word == "ifndef":
                        skipping.append(not (name == "KX_SKIN_BASIC" or name not in macros))
                    elif word == "else":
                        skipping[-1] = not skipping[-1]
                    elif word == "endif":
                        skipping.pop()
                    elif not any(skipping):
                        macros[name] = value.strip()
                    continue
                if any(skipping):
                    continue
                for name, value in macros.items():
                    line = re.sub(rf"\b{name}\b", value, line)
                start = re.match(r"(\d+)\s+DIALOG\s+\d+,\s*\d+,\s*(\d+),\s*(\d+)", line)
                if start:
                    current = {"size": (int(start.group(2)), int(start.group(3))), "items": {}}
                    _parsed[int(start.group(1))] = current
                    continue
                item = re.match(r'\s*(?:CONTROL\s+"[^"]*",\s*(\d+),\s*"[^"]*",\s*\S+|'
                                r'LTEXT\s+"[^"]*",\s*(\d+)),\s*(\d+),\s*(\d+),\s*(\d+),'
                                r"\s*(\d+)", line)
                if item and current is not None:
                    control_id = int(item.group(1) or item.group(2))
                    current["items"][control_id] = tuple(int(v) for v in item.groups()[2:])
    return _parsed


def key_rect(control_id, layout=ANSWERING_LAYOUT):
    """(x, y, width, height) of the key in the layout."""
    items = layouts().get(layout, {}).get("items", {})
    if control_id not in items:
        raise KeyError(f"no key {control_id} in layout {layout}")
    return items[control_id]


class Panel:
    def __init__(self, kexora):
        self.kexora = kexora

    def window(self):
        from .kexora import PANEL_TITLE
        return self.kexora.wait_window(PANEL_TITLE)

    def size(self, layout_id):
        """The panel's size (width, height) while it shows the layout."""
        return layouts()[layout_id]["size"]

    def place(self, item_id, layout_id=PHONE_LAYOUT):
        """The item's rectangle on the screen."""
        x, y, width, height = key_rect(item_id, layout_id)
        window = self.window()
        return window.x + x, window.y + y, width, height

    def click(self, item_id, layout_id=PHONE_LAYOUT):
        self.kexora.press_panel_key(item_id, layout_id)

    def type_number(self, digits, layout_id=PHONE_LAYOUT):
        for digit in digits:
            self.click(DIAL_KEYS[digit], layout_id)

    def call_far_end(self, number, *answer):
        """Starts kexora-line answering as the arguments say (see kexora-line --help), dials the
        number with the panel's keys and its call key, and waits until the far end has the call;
        what the far end prints."""
        far = Output(self.kexora.start_companion("line", "answer", *answer))
        far.wait_for("waiting for the system's call")
        self.type_number(number)
        self.click(CALL_KEY)
        far.wait_for(f"the system dialled {number}")
        return far

    def pixels(self, item_id, layout_id=PHONE_LAYOUT):
        """What the screen shows of the item, the panel brought forward where another window
        covers it: rows of (r, g, b), from a screenshot."""
        x, y, width, height = self.place(item_id, layout_id)
        self.kexora.desktop.bring_forward(self.window(), x + width // 2, y + height // 2)
        return self.region(x, y, width, height)

    def is_light(self, x, y, width, height):
        """Whether that part of the screen is mostly light (a menu or a dialog over the dark
        panel; its text is dark)."""
        pixels = [pixel for row in self.region(x, y, width, height) for pixel in row]
        return sum(sum(pixel) > 600 for pixel in pixels) > 0.8 * len(pixels)

    def region(self, x, y, width, height):
        """A part of the screen: rows of (r, g, b)."""
        raw = self.kexora.desktop.pixels(x, y, width, height)
        pixels = [tuple(raw[i:i + 3]) for i in range(0, 3 * width * height, 3)]
        return [pixels[row * width:(row + 1) * width] for row in range(height)]

    def ink(self, item_id, layout_id=PHONE_LAYOUT, red=False):
        """How many pixels of the item are text: dark on the display (red ones for an error)."""
        count = 0
        for row in self.pixels(item_id, layout_id):
            for r, g, b in row:
                if red and r > 120 and g < 80 and b < 80:
                    count += 1
                elif not red and r + g + b < 200:
                    count += 1
        return count

    def lit_fraction(self, item_id, layout_id=PHONE_LAYOUT):
        """How far a level meter is lit, from its left: the share of its middle row that differs
        from the meter's dark well."""
        rows = self.pixels(item_id, layout_id)
        middle = rows[len(rows) // 2]
        lit = [sum(pixel) > 240 for pixel in middle]
        last = max((i for i, on in enumerate(lit) if on), default=-1)
        return (last + 1) / len(middle)

    def wait_size(self, height, what):
        wait_until(lambda: self.window().height == height, what=what,
                   explain=lambda: f"the panel is {self.window()}")

    def call_key_colour(self, layout_id=PHONE_LAYOUT):
        """"red" (hang up), "green" (call) or the colour seen, in the middle of the call key."""
        rows = self.pixels(CALL_KEY, layout_id)
        r, g, b = rows[len(rows) // 2][len(rows[0]) // 4]
        if r > 150 and g < 110 and b < 110:
            return "red"
        if g > 110 and r < 110 and b < 130:
            return "green"
        return repr((r, g, b))

    def answer_yes(self, text):
        """Clicks Yes in the message box whose text matches the regular expression."""
        labels = lambda: [c.name for c in self.kexora.accessible.find_all(role="label")]
        wait_until(lambda: any(re.search(text, name) for name in labels()),
                   what=f"a question saying {text!r}", explain=lambda: str(labels()))
        self.kexora.click("&?Yes", "push button")

    def answer_ok(self, text):
        """Clicks OK in the message box whose text matches the regular expression, and waits
        until it has gone."""
        labels = lambda: [c.name for c in self.kexora.accessible.find_all(role="label")]
        wait_until(lambda: any(re.search(text, name) for name in labels()),
                   what=f"a message saying {text!r}", explain=lambda: str(labels()))
        self.kexora.click("&?OK", "push button")
        wait_until(lambda: not any(re.search(text, name) for name in labels()),
                   what=f"the message saying {text!r} to close")


def started(journey, **kwargs):
    """The program started for a journey and set up by its first-run wizard (an answering
    machine), with its panel; kwargs go to start_kexora."""
    kexora = journey.start_kexora(**kwargs)
    kexora.setup(mode="answering")
    panel = Panel(kexora)
    panel.window()
    return kexora, panel
