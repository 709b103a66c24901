"""Video calls from the panel, with the program's own video stack and baresip as the far end: the
user goes into Internet mode with the Internet key and places a video call with the call key and
the Internet call dialog, or is asked about baresip's call and answers it; each side then shows
the other's picture. Without the stack's module the video keys say video is not available and
change nothing."""

import re

from kxjourney import video, wait_until
from kxjourney.panel import CALL_KEY, IN_CALL, PHONE_LAYOUT, STATUS_LINE

NOT_AVAILABLE = re.escape("Video calls are not available.")


class VideoPanel(video.VideoJourney):
    def expect_program_picture_at_far_end(self, far):
        """baresip received the program's picture file: its shape (magenta left of yellow) and
        colours, not its bytes."""
        received = far.received_picture()
        for share, colour in ((0.25, video.PICTURE_LEFT), (0.75, video.PICTURE_RIGHT)):
            pixel = video.picture_pixel(received, share, 0.5)
            self.assertTrue(video.near(pixel, colour), f"{pixel} at {share}, not {colour}")

    def hang_up(self, kexora, phone, far):
        phone.click(CALL_KEY, PHONE_LAYOUT + IN_CALL)
        wait_until(lambda: "session closed" in far.log(), what="baresip to see the call end",
                   explain=far.log)
        kexora.wait_no_window(video.VIDEO_WINDOW)
        wait_until(lambda: phone.call_key_colour(PHONE_LAYOUT) == "green",
                   what="the call key back to green after the call")

    def call_far_end(self, kexora, phone, far, button):
        """The call key in Internet mode asks whom to call: baresip's address, then the button
        ("Call" or "Video Call")."""
        phone.click(CALL_KEY)
        kexora.wait_window(video.CALL_DIALOG)
        kexora.click("or network address:", "text", window=video.CALL_DIALOG)
        kexora.desktop.type_text(far.address())
        control = kexora.control(button, "push button", window=video.CALL_DIALOG)
        wait_until(lambda: control.enabled, what=f"the {button} button to be enabled")
        self.shot("internet-call", kexora.wait_window(video.CALL_DIALOG))
        kexora.click(button, "push button", window=video.CALL_DIALOG)

    def test_an_internet_video_call_from_the_panel_shows_each_side_the_other_picture(self):
        kexora, phone = self.video_kexora()
        far = self.start_far_end("auto")
        self.appear_as(kexora, phone)

        self.call_far_end(kexora, phone, far, "Video Call")

        window = self.video_window(kexora)
        wait_until(lambda: self.shows_bars(kexora), what="baresip's bars in the video window",
                   explain=far.log)
        self.shot("video-window", window)
        self.shot("panel-in-video-call", phone.window())
        self.expect_program_picture_at_far_end(far)

        self.hang_up(kexora, phone, far)
        self.assertEqual(kexora.terminate(), 0)

    def test_baresip_calling_the_program_is_asked_answered_and_shown(self):
        kexora, phone = self.video_kexora()
        far = self.start_far_end("auto")
        self.appear_as(kexora, phone)

        far.command(f"/dial sip:ann@127.0.0.1:{self.stack_port}")
        phone.answer_yes("Incoming Internet video call")
        window = self.video_window(kexora)
        wait_until(lambda: self.shows_bars(kexora), what="baresip's bars in the video window",
                   explain=far.log)
        self.shot("answered-video-window", window)
        self.expect_program_picture_at_far_end(far)

        self.hang_up(kexora, phone, far)
        self.assertEqual(kexora.terminate(), 0)

    def test_without_the_module_the_video_keys_say_video_is_not_available(self):
        kexora, phone = self.video_kexora(stack=False)
        # The start says once that the stack is not installed.
        phone.answer_ok(NOT_AVAILABLE)
        wait_until(lambda: "kexora: running" in kexora.log(), what="kexora to start",
                   explain=kexora.log)
        shown = {key: phone.pixels(key) for key in (video.INTERNET_KEY, video.VIDEO_KEY,
                                                     STATUS_LINE, CALL_KEY)}
        for key in (video.INTERNET_KEY, video.VIDEO_KEY):
            with self.subTest(key=key):
                phone.click(key)
                phone.answer_ok(NOT_AVAILABLE)
                self.assertFalse(kexora.windows(video.DIRECTORY))
                wait_until(lambda: {k: phone.pixels(k) for k in shown} == shown,
                           what="the panel as it was")
        self.shot("panel-without-video", phone.window())
        self.assertEqual(kexora.terminate(), 0)


if __name__ == "__main__":
    video.main()
