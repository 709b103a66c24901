"""The compact call-log layout's keys say what they do: the layout key's tip, and the terminal key
without a terminal program says to install one."""

import kxjourney
from kxjourney.panel import (CALL_LOG_LAYOUT, CALL_LOG_LAYOUT_KEY, TERMINAL_KEY,
                             started)


class PanelCompact(kxjourney.Journey):
    def test_the_compact_layout_says_what_its_keys_do(self):
        # A desktop without any terminal program.
        kexora, panel = started(self, env={"PATH": "/usr/bin/no-terminals-here"})
        panel.click(CALL_LOG_LAYOUT_KEY)
        panel.wait_size(panel.size(CALL_LOG_LAYOUT)[1], "the compact layout")
        self.shot("panel-compact", panel.window())
        x, y, width, height = panel.place(CALL_LOG_LAYOUT_KEY, CALL_LOG_LAYOUT)
        kexora.desktop.move(x + width // 2, y + height // 2)
        kexora.control("Compact layout with the call log", "tool tip")
        panel.click(TERMINAL_KEY, CALL_LOG_LAYOUT)
        kexora.control("No terminal program was found. Install a terminal emulator.*", "label")
        self.shot("no-terminal")


if __name__ == "__main__":
    kxjourney.main()
