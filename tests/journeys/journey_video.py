"""Video calls from the panel, with the program's own video stack and baresip as the far end: the
user goes into Internet mode with the Internet key and places a video call with the call key and
the Internet call dialog, or is asked about baresip's call and answers it; each side then shows
the other's picture. On the SIP line a voice call gains video by the video key and loses it again,
or by baresip's own wish, and the voice call goes on. During a video call, on the Internet or on
the SIP line, the panel's speaker keys and its volume pop-up set the call's speaker volume, which
the video window's slider shows, and its mute key mutes the call: the far end hears the
microphone's tone, silence while muted, and the tone again. Without the stack's module the video
keys say video is not available and change nothing."""

import os
import re
import tempfile

from kxjourney import sip, tones, video, wait_until
from kxjourney.panel import (CALL_KEY, IN_CALL, MUTE_KEY, PHONE_LAYOUT, SPEAKER_DOWN, SPEAKER_UP,
                             STATUS_LINE, VOLUME_KEY)

NOT_AVAILABLE = re.escape("Video calls are not available.")
WANTS_VIDEO = re.escape("The caller wants to turn this call into a video call.")


class VideoPanel(video.VideoJourney):
    """One class, so one desktop: the accessibility bindings keep the first bus they meet. On the
    SIP line the program's line is its SIP account at kamailio, and baresip, registered there
    too, is a video telephone (sip.Caller with video.CALLER_VIDEO)."""

    def expect_program_picture_at_far_end(self, far):
        """baresip received the program's picture file: its shape (magenta left of yellow) and
        colours, not its bytes."""
        received = video.received_picture(far)
        for share, colour in ((0.25, video.PICTURE_LEFT), (0.75, video.PICTURE_RIGHT)):
            pixel = video.picture_pixel(received, share, 0.5)
            self.assertTrue(video.near(pixel, colour), f"{pixel} at {share}, not {colour}")

    def expect_video(self, kexora, far, shot):
        """The video window shows baresip's bars and baresip the program's picture."""
        window = self.video_window(kexora)
        wait_until(lambda: self.shows_bars(kexora), what="baresip's bars in the video window",
                   explain=far.log)
        self.shot(shot, window)
        self.expect_program_picture_at_far_end(far)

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

    def expect_keys_act_on_the_call(self, kexora, phone, far, sound, shot):
        """The panel's speaker keys and volume pop-up set the call's speaker volume: the video
        window's slider moves, the speaker goes silent at none and plays the far end again when
        turned up; its mute key mutes the call (the window's Mute box checked, the far end hears
        silence) and unmutes it (the microphone's tone again)."""
        layout = PHONE_LAYOUT + IN_CALL
        volume = kexora.control("Speaker volume", "slider", window=video.VIDEO_WINDOW)
        mute = kexora.control("Mute", "check box", window=video.VIDEO_WINDOW)
        wait_until(lambda: volume.enabled, what="the video window's levels for the call")
        playing = lambda: video.level(sound.played()[-4000:]) > video.TONE_LEVEL / 10
        wait_until(playing, what="the speaker to play the far end",
                   explain=lambda: video.level(sound.played()[-4000:]))
        before = volume.value()
        phone.click(SPEAKER_UP, layout)
        wait_until(lambda: volume.value() > before, what="the speaker key to turn the call up",
                   explain=lambda: volume.value())
        louder = volume.value()
        phone.click(SPEAKER_DOWN, layout)
        wait_until(lambda: volume.value() < louder, what="the speaker key to turn the call down",
                   explain=lambda: volume.value())
        # The pop-up's speaker slider has the keyboard: Home turns the call's sound off.
        phone.click(VOLUME_KEY, layout)
        popup = kexora.wait_window("Volume")
        self.shot(f"{shot}-volume-pop-up", popup)
        kexora.desktop.key("Home")
        wait_until(lambda: volume.value() == 0, what="the pop-up to turn the call's sound off",
                   explain=lambda: volume.value())
        wait_until(lambda: video.is_silent(sound.played()), what="the speaker to go silent",
                   explain=lambda: video.level(sound.played()[-4000:]))
        kexora.desktop.key("Escape")
        kexora.wait_no_window("Volume")
        # Two steps up from none: the far end's voice plays again, at a fifth.
        for step in (1, 2):
            quieter = volume.value()
            phone.click(SPEAKER_UP, layout)
            wait_until(lambda: volume.value() > quieter, what=f"the speaker key's step {step}",
                       explain=lambda: volume.value())
        wait_until(playing, what="the speaker keys to make the speaker play again",
                   explain=lambda: video.level(sound.played()[-4000:]))

        wait_until(lambda: video.hears_tone(far), what="the far end to hear the microphone",
                   explain=lambda: video.level(far.heard()[-4000:]))
        phone.click(MUTE_KEY, layout)
        wait_until(lambda: mute.checked, what="the video window's Mute box to be checked")
        wait_until(lambda: video.hears_silence(far), what="the far end to hear silence",
                   explain=lambda: video.level(far.heard()[-4000:]))
        self.shot(f"{shot}-muted", self.video_window(kexora))
        phone.click(MUTE_KEY, layout)
        wait_until(lambda: not mute.checked, what="the video window's Mute box to be cleared")
        wait_until(lambda: video.hears_tone(far), what="the far end to hear the microphone again",
                   explain=lambda: video.level(far.heard()[-4000:]))

    def test_the_panels_keys_set_an_internet_video_calls_levels_and_mute(self):
        sound = self.start_sound()
        kexora, phone = self.video_kexora(env=sound.env)
        far = self.start_far_end("auto")
        self.appear_as(kexora, phone)
        self.call_far_end(kexora, phone, far, "Video Call")
        wait_until(lambda: self.shows_bars(kexora), what="baresip's bars in the video window",
                   explain=far.log)

        self.expect_keys_act_on_the_call(kexora, phone, far, sound, "internet")
        self.hang_up(kexora, phone, far)
        self.assertEqual(kexora.terminate(), 0)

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

    def test_the_video_key_turns_a_voice_call_into_a_video_call_and_back(self):
        kexora, phone = self.video_kexora()
        far = self.start_far_end("auto")
        self.appear_as(kexora, phone)
        self.call_far_end(kexora, phone, far, "Call")
        wait_until(lambda: "Call established" in far.log(), what="baresip to take the call",
                   explain=far.log)
        # An Internet call has the video window, without baresip's picture in a voice call.
        self.shot("internet-voice-call", self.video_window(kexora))
        self.assertFalse(self.shows_bars(kexora))

        # The notice that the call goes on with video or without it stays only until baresip
        # has taken the change, which on the loopback is at once: the picture tells.
        phone.click(video.VIDEO_KEY, PHONE_LAYOUT + IN_CALL)
        self.expect_video(kexora, far, "voice-call-with-video")

        updates = far.log().count("stream: update 'video'")
        phone.click(video.VIDEO_KEY, PHONE_LAYOUT + IN_CALL)
        wait_until(lambda: far.log().count("stream: update 'video'") > updates,
                   what="baresip to take the video off", explain=far.log)
        wait_until(lambda: not self.shows_bars(kexora), what="the video window without bars")
        self.shot("voice-call-again", self.video_window(kexora))
        self.assertNotIn("session closed", far.log())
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

    def sip_video_kexora(self, env=None):
        self.scratch = tempfile.mkdtemp(prefix="sip-", dir=self.workdir)
        self.registrar = sip.Registrar(self.scratch)
        self.addCleanup(self.registrar.stop)

        def on_the_sip_line(kexora):
            sip.configure_account(kexora, self.registrar)
            # The user answers, not the machine.
            for setting in ("AnswerRings", "TollSaverRings"):
                kexora.probe("config-line-int", "1", setting, "20")
        kexora, phone = self.video_kexora(before_start=on_the_sip_line, env=env)
        sip.wait_registered(kexora, self.registrar)
        return kexora, phone

    def start_telephone(self, answer_mode="auto"):
        folder = tempfile.mkdtemp(prefix="baresip-", dir=self.scratch)
        # Longer than any call here: baresip hangs up at its sound's end.
        sound = tones.write_samples(os.path.join(folder, "voice.wav"), sip.voice(240))
        far = sip.Caller(folder, self.registrar, sound, answer_mode, config=video.CALLER_VIDEO)
        self.addCleanup(far.stop)
        far.wait_registered()
        return far

    def voice_call(self, kexora, phone):
        """The panel dials baresip, which answers: a voice call."""
        far = self.start_telephone()
        phone.type_number(sip.CALLER_NUMBER)
        phone.click(CALL_KEY)
        wait_until(far.established, what="baresip to answer the program's call",
                   explain=far.log)
        wait_until(lambda: phone.call_key_colour(PHONE_LAYOUT + IN_CALL) == "red",
                   what="the call key red to hang up")
        self.assertFalse(kexora.windows(video.VIDEO_WINDOW))
        return far

    def expect_voice_call_goes_on(self, kexora, phone, far):
        """No video window; baresip goes on hearing the program for another second and more,
        the call key stays red."""
        kexora.wait_no_window(video.VIDEO_WINDOW)
        heard = len(far.heard())
        wait_until(lambda: len(far.heard()) > heard + 2 * tones.RATE,
                   what="baresip to go on hearing the call", explain=far.log)
        self.assertFalse(far.finished(), far.log())
        self.assertEqual(phone.call_key_colour(PHONE_LAYOUT + IN_CALL), "red")

    def hang_up_sip(self, phone, far):
        phone.click(CALL_KEY, PHONE_LAYOUT + IN_CALL)
        wait_until(far.finished, what="baresip to see the call end", explain=far.log)
        wait_until(lambda: phone.call_key_colour(PHONE_LAYOUT) == "green",
                   what="the call key back to green after the call")

    def test_the_video_key_adds_video_to_a_sip_voice_call_and_takes_it_off(self):
        kexora, phone = self.sip_video_kexora()
        far = self.voice_call(kexora, phone)

        phone.click(video.VIDEO_KEY, PHONE_LAYOUT + IN_CALL)
        self.expect_video(kexora, far, "sip-call-with-video")
        self.shot("panel-in-sip-video-call", phone.window())

        phone.click(video.VIDEO_KEY, PHONE_LAYOUT + IN_CALL)
        self.expect_voice_call_goes_on(kexora, phone, far)
        self.hang_up_sip(phone, far)
        self.assertEqual(kexora.terminate(), 0)

    def test_the_panels_keys_set_a_sip_video_calls_levels_and_mute(self):
        sound = self.start_sound()
        kexora, phone = self.sip_video_kexora(env=sound.env)
        far = self.voice_call(kexora, phone)
        phone.click(video.VIDEO_KEY, PHONE_LAYOUT + IN_CALL)
        self.expect_video(kexora, far, "sip-video-before-its-levels")

        self.expect_keys_act_on_the_call(kexora, phone, far, sound, "sip")
        self.hang_up_sip(phone, far)
        self.assertEqual(kexora.terminate(), 0)

    def test_baresip_stopping_its_video_leaves_the_sip_voice_call_up(self):
        kexora, phone = self.sip_video_kexora()
        far = self.voice_call(kexora, phone)
        phone.click(video.VIDEO_KEY, PHONE_LAYOUT + IN_CALL)
        self.expect_video(kexora, far, "sip-video-before-baresip-stops-it")

        far.command("/video_dir inactive")
        self.expect_voice_call_goes_on(kexora, phone, far)
        self.hang_up_sip(phone, far)
        self.assertEqual(kexora.terminate(), 0)

    def test_baresip_calling_with_video_is_answered_as_voice_and_its_video_asked(self):
        kexora, phone = self.sip_video_kexora()
        far = self.start_telephone(answer_mode="manual")
        far.command(f"/dial sip:{sip.USER}@{self.registrar.address}")
        wait_until(lambda: "180 Ringing" in far.log(), what="the call to ring", explain=far.log)
        phone.click(CALL_KEY)
        wait_until(far.established, what="the panel to answer", explain=far.log)
        kexora.control(WANTS_VIDEO + "(?s:.*)", "label")
        self.shot("sip-video-asked")
        phone.answer_yes(WANTS_VIDEO)
        self.expect_video(kexora, far, "sip-call-answered-with-video")
        self.hang_up_sip(phone, far)
        kexora.wait_no_window(video.VIDEO_WINDOW)
        self.assertEqual(kexora.terminate(), 0)


if __name__ == "__main__":
    video.main()
