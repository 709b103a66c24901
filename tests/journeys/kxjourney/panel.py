"""The phone panel as the user sees it. Its keys are pictures of the skin, not controls a screen
reader lists, so they are found from the current skin's layout (read by the program's own code,
through the probe) and clicked at their place on the panel's window; what a key or display shows
is read from the screen."""

import json
import os
import re
import subprocess
import tempfile

from .wait import Output, wait_until

# The layout families: phone, voice mail, phone book, call log; + 1 is the in-call variant.
PHONE = 6000
CALL_LOG = 6300
IN_CALL = 1

# Keys and displays of the panel (skin item ids).
CALL_KEY = 5011
REDIAL_KEY = 5019
CLOSE_KEY = 5071
HELP_KEY = 5072
CAPTION = 5073
STATUS_LINE = 5050
SPEAKER_METER = 5065
SPEAKER_UP = 5006
CALL_LOG_LAYOUT_KEY = 5085
TERMINAL_KEY = 5057
DIAL_KEYS = {"1": 5023, "2": 5024, "3": 5025, "4": 5026, "5": 5027, "6": 5028, "7": 5029,
             "8": 5030, "9": 5031, "*": 5032, "0": 5033, "#": 5034}


class Panel:
    def __init__(self, kexora, title="Marbek Kexora"):
        self.kexora = kexora
        self.title = title
        self._layouts = {}

    def window(self):
        return self.kexora.wait_window(self.title)

    def layout(self, layout_id):
        """The layout's items by id: {id: (x, y, width, height)} in the panel's pixels."""
        return self._read(layout_id)["items"]

    def size(self, layout_id):
        """The panel's size (width, height) while it shows the layout."""
        return self._read(layout_id)["size"]

    def _read(self, layout_id):
        if layout_id not in self._layouts:
            layout = json.loads(self.kexora.probe("layout", layout_id).stdout)
            self._layouts[layout_id] = {
                "size": (layout["width"], layout["height"]),
                "items": {item["id"]: (item["x"], item["y"], item["width"], item["height"])
                          for item in layout["items"]}}
        return self._layouts[layout_id]

    def place(self, item_id, layout_id=PHONE):
        """The item's rectangle on the screen."""
        x, y, width, height = self.layout(layout_id)[item_id]
        window = self.window()
        return window.x + x, window.y + y, width, height

    def click(self, item_id, layout_id=PHONE):
        x, y, width, height = self.place(item_id, layout_id)
        self.kexora.desktop.click(x + width // 2, y + height // 2)

    def type_number(self, digits, layout_id=PHONE):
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

    def pixels(self, item_id, layout_id=PHONE):
        """What the screen shows of the item: rows of (r, g, b), from a screenshot."""
        return self.region(*self.place(item_id, layout_id))

    def is_light(self, x, y, width, height):
        """Whether that part of the screen is mostly light (a menu or a dialog over the dark
        panel; its text is dark)."""
        pixels = [pixel for row in self.region(x, y, width, height) for pixel in row]
        return sum(sum(pixel) > 600 for pixel in pixels) > 0.8 * len(pixels)

    def region(self, x, y, width, height):
        """A part of the screen: rows of (r, g, b)."""
        with tempfile.TemporaryDirectory(prefix="kx-pixels-") as folder:
            path = os.path.join(folder, "item.ppm")
            subprocess.run(["import", "-display", self.kexora.desktop.display, "-window", "root",
                            "-crop", f"{width}x{height}+{x}+{y}", "+repage", "-depth", "8",
                            "-compress", "none", f"ppm:{path}"], env=self.kexora.desktop.env,
                           check=True, capture_output=True)
            with open(path) as f:
                tokens = f.read().split()
        w, h = int(tokens[1]), int(tokens[2])
        values = list(map(int, tokens[4:]))
        return [[tuple(values[3 * (row * w + col):3 * (row * w + col) + 3]) for col in range(w)]
                for row in range(h)]

    def ink(self, item_id, layout_id=PHONE, red=False):
        """How many pixels of the item are text: dark on the display (red ones for an error)."""
        count = 0
        for row in self.pixels(item_id, layout_id):
            for r, g, b in row:
                if red and r > 120 and g < 80 and b < 80:
                    count += 1
                elif not red and r + g + b < 200:
                    count += 1
        return count

    def lit_fraction(self, item_id, layout_id=PHONE):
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

    def call_key_colour(self, layout_id=PHONE):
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


def started(journey, **kwargs):
    """The program started for a journey and set up by its first-run wizard (an answering
    machine), with its panel; kwargs go to start_kexora."""
    kexora = journey.start_kexora(**kwargs)
    kexora.setup(mode="answering")
    panel = Panel(kexora)
    panel.window()
    return kexora, panel
