"""The skinned phone panel's keys, which have no accessible names: their places come from the
layout resource of the default skin (resources/skins/sleekset/layouts.rc), in pixels of the
panel's window."""

import os
import re

LAYOUTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "resources",
                       "skins", "sleekset", "layouts.rc")

# Keys by the panel's command ids.
ANSWERING_MACHINE = 5014  # the phone's key that shows the answering machine
OPEN_MAILBOX = 5053
NEW_MESSAGE = 5077

# The layouts of the advanced phone: the phone, which setup() leaves, and the answering machine.
PHONE_LAYOUT = 6000
ANSWERING_LAYOUT = 6100


def key_rect(control_id, layout=ANSWERING_LAYOUT):
    """(x, y, width, height) of the key in the layout."""
    current = None
    with open(LAYOUTS, encoding="utf-8") as source:
        for line in source:
            start = re.match(r"(\d+)\s+DIALOG\b", line)
            if start:
                current = int(start.group(1))
                continue
            control = re.match(r'\s*CONTROL\s+"[^"]*",\s*(\d+),\s*"[^"]*",\s*\S+,\s*(\d+),'
                               r"\s*(\d+),\s*(\d+),\s*(\d+)", line)
            if control and current == layout and int(control.group(1)) == control_id:
                return tuple(int(v) for v in control.groups()[1:])
    raise KeyError(f"no key {control_id} in layout {layout}")
