"""The panel calls out over the modem line: the number typed on the panel's keys is dialled by the
program's modem of the simulated pair, the far modem (driven by its own AT commands) answers, and
the call key shows red. The telephone handset beside the program's modem is lifted during the call
and the panel's handset key lights; put down, it goes dark again. A click on the call key hangs
up, which the far end hears as busy tone. Each journey runs with the modems in full and in half
duplex."""

import kxjourney
from kxjourney import modem, wait_until
from kxjourney.panel import CALL_KEY, IN_CALL, PHONE_LAYOUT, Panel

FAR_NUMBER = "202"
HANDSET_KEY = 5012
IN_CALL_LAYOUT = PHONE_LAYOUT + IN_CALL


class ModemDial(modem.ModemJourney):
    def dial_out(self, duplex):
        pair = self.modem_pair(duplex)
        kexora = self.modem_kexora(pair)
        panel = Panel(kexora)
        panel.window()
        far = self.far_modem(pair)

        panel.type_number(FAR_NUMBER)
        panel.click(CALL_KEY)
        far.expect(b"RING")
        far.command("ATA", b"VCON")
        wait_until(lambda: pair.status("a")["line"] == "connected", what="the call connected",
                   explain=pair.read_log)
        wait_until(lambda: panel.call_key_colour(IN_CALL_LAYOUT) == "red",
                   what="the call key red to hang up",
                   explain=lambda: panel.call_key_colour(IN_CALL_LAYOUT))
        # The program's modem dialled the number typed.
        self.assertIn("exchange: 201 dialled 202", pair.read_log())
        self.shot(f"panel-modem-call-{duplex}", panel.window())

        handset_down = panel.pixels(HANDSET_KEY, IN_CALL_LAYOUT)
        pair.command("handset a up")
        wait_until(lambda: panel.pixels(HANDSET_KEY, IN_CALL_LAYOUT) != handset_down,
                   what="the handset key lit by the handset lifted", explain=pair.read_log)
        self.shot(f"panel-modem-handset-up-{duplex}", panel.window())
        pair.command("handset a down")
        wait_until(lambda: panel.pixels(HANDSET_KEY, IN_CALL_LAYOUT) == handset_down,
                   what="the handset key dark again by the handset put down")

        panel.click(CALL_KEY, IN_CALL_LAYOUT)
        pair.wait_line("b", "busy")
        pair.wait_line("a", "idle")
        wait_until(lambda: panel.call_key_colour() == "green", what="the call key green again",
                   explain=lambda: panel.call_key_colour())
        self.assertTrue(kexora.alive())
        self.assertEqual(kexora.terminate(), 0)

    def test_the_panel_dials_out_over_a_full_duplex_modem(self):
        self.dial_out("full")

    def test_the_panel_dials_out_over_a_half_duplex_modem(self):
        self.dial_out("half")


if __name__ == "__main__":
    kxjourney.main()
