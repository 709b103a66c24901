"""The splash a start shows while the panel is made shows its picture, seen from outside while it
is up (a window manager maps it a moment after the program shows it)."""

import os
import subprocess

import kxjourney
from kxjourney.kexora import program
from kxjourney.panel import started

# The splash's title (the skin's first text) and the colour of the frame drawn round its picture.
SPLASH_TITLE = "Kexora"
SPLASH_FRAME = "40444c"


class Splash(kxjourney.Journey):
    def test_the_splash_shows_its_picture_while_the_panel_is_made(self):
        kexora, _ = started(self)
        self.assertEqual(kexora.terminate(), 0)

        grab = os.path.join(os.environ.get("KX_JOURNEY_SHOTS", self.workdir), "splash",
                            "splash-at-start.png")
        os.makedirs(os.path.dirname(grab), exist_ok=True)
        watch = subprocess.Popen([program("first-paint"), SPLASH_TITLE, SPLASH_FRAME, grab, "120"],
                                 env=self.desktop.env, stdout=subprocess.PIPE,
                                 stderr=subprocess.PIPE, text=True)
        self.addCleanup(watch.kill)
        self.assertEqual(watch.stdout.readline().strip(), "watching")
        again = self.start_kexora(root=kexora.root)
        out, err = watch.communicate(timeout=180)
        self.assertEqual(watch.returncode, 0, f"{out}{err}\n{again.log()}")
        self.assertEqual(again.terminate(), 0)


if __name__ == "__main__":
    kxjourney.main()
