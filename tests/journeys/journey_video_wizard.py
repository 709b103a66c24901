"""A user whose program has its video phone runs the setup wizard again from the panel's menu:
after the fax printer come the two video-phone steps, the first saying what the second is for,
the second asking how the user appears to the people called by video. A bad e-mail address is
refused with its message and the page stays; once every field does, the wizard goes on to its
end. The identity is then the one stored and the one the panel's Internet key offers, and
baresip, called by video, is told that name."""

import json
import re

from kxjourney import video, wait_until
from kxjourney.panel import CALL_KEY, CAPTION, PHONE_LAYOUT, IN_CALL

WIZARD = "Kexora Setup"
VIDEO_INTRO = "Video phone"
VIDEO_USER = "Your video phone identity"
BAD_EMAIL = "Please enter an e-mail address such as name@example.com"
# What the user types on the identity step, by the fields' labels, and the same as stored.
IDENTITY = {"First name:": "Cleo", "Last name:": "Marsh", "Country code:": "44",
            "Area code:": "20", "Phone number:": "7946 0018", "Ext.:": "12",
            "E-mail address:": "cleo.marsh@example.net"}
STORED = {"first": "Cleo", "last": "Marsh", "country": "44", "area": "20", "number": "7946 0018",
          "suffix": "12", "email": "cleo.marsh@example.net"}


class VideoWizard(video.VideoJourney):
    def type_field(self, kexora, label, text, window=WIZARD):
        field = kexora.click(label, "text", window=window)
        kexora.desktop.key("ctrl+a")
        if text:
            kexora.desktop.type_text(text)
        else:
            kexora.desktop.key("BackSpace")
        wait_until(lambda: field.text() == text, what=f"{label} {text!r} typed",
                   explain=field.text)
        return field

    def open_wizard(self, kexora, phone):
        """The panel's menu, from the key at its caption's left: Setup Wizard."""
        x, y, width, height = phone.place(CAPTION)
        kexora.desktop.click(x + height // 2, y + height // 2)
        wait_until(lambda: kexora.accessible.find_all("Setup Wizard...", "menu item"),
                   what="the panel's menu with Setup Wizard")
        kexora.desktop.key("w")
        kexora.wait_window(WIZARD)

    def on_page(self, kexora, names):
        if VIDEO_INTRO in names:
            self.shot("wizard-video-intro", kexora.wait_window(WIZARD))
            self.seen.append(VIDEO_INTRO)
        if VIDEO_USER not in names:
            return
        self.seen.append(VIDEO_USER)
        for label, text in IDENTITY.items():
            self.type_field(kexora, label, text)
        # An address without its domain: the page says so and stays.
        email = self.type_field(kexora, "E-mail address:", "cleo.marsh@")
        kexora.click("Next >", "push button", window=WIZARD)
        message = re.escape(kexora.control(re.escape(BAD_EMAIL) + ".*", "label").name)
        self.shot("wizard-video-bad-email")
        kexora.click("OK", "push button", window=WIZARD)
        wait_until(lambda: not kexora.accessible.find_all(message), what="the message to close")
        self.assertTrue(kexora.accessible.find_all(VIDEO_USER, window=WIZARD))
        # The address is selected for mending.
        wait_until(lambda: email.focused, what="the e-mail address to have the focus")
        self.type_field(kexora, "E-mail address:", IDENTITY["E-mail address:"])
        self.shot("wizard-video-user", kexora.wait_window(WIZARD))

    def test_the_wizard_sets_the_identity_the_video_phone_presents(self):
        kexora, phone = self.video_kexora()
        far = self.start_far_end("manual")
        self.open_wizard(kexora, phone)
        self.seen = []
        kexora.setup(on_page=lambda names: self.on_page(kexora, names))
        self.assertEqual(self.seen, [VIDEO_INTRO, VIDEO_USER])

        users = json.loads(kexora.probe("video-users").stdout)
        self.assertEqual(users[0], STORED)

        # The Internet key offers the identity as the current one.
        phone.click(video.INTERNET_KEY)
        kexora.wait_window(video.DIRECTORY)
        for label, text in IDENTITY.items():
            field = kexora.control(label, "text", window=video.DIRECTORY)
            self.assertEqual(field.text(), text, label)
        self.shot("appear-as-after-wizard", kexora.wait_window(video.DIRECTORY))
        kexora.click("OK", "push button", window=video.DIRECTORY)
        kexora.wait_no_window(video.DIRECTORY)

        # baresip, called by video, is told the name.
        phone.click(CALL_KEY)
        kexora.wait_window(video.CALL_DIALOG)
        kexora.click("or network address:", "text", window=video.CALL_DIALOG)
        kexora.desktop.type_text(far.address())
        button = kexora.control("Video Call", "push button", window=video.CALL_DIALOG)
        wait_until(lambda: button.enabled, what="the Video Call button to be enabled")
        kexora.click("Video Call", "push button", window=video.CALL_DIALOG)
        # baresip, asking its user, names the caller.
        wait_until(lambda: re.search(r"Incoming call from: Cleo Marsh sip:", far.log()),
                   what="baresip to be told the caller's name", explain=far.log)
        far.command("/accept")
        wait_until(lambda: self.shows_bars(kexora), what="baresip's bars in the video window",
                   explain=far.log)
        phone.click(CALL_KEY, PHONE_LAYOUT + IN_CALL)
        wait_until(lambda: "session closed" in far.log(), what="baresip to see the call end",
                   explain=far.log)
        self.assertEqual(kexora.terminate(), 0)


if __name__ == "__main__":
    video.main()
