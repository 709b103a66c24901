"""The settings of a voice modem: Configure on the modem's line in Options > Line opens its port,
speed, commands and country code with the modem's state; a speed the port cannot take is refused
with a message and nothing typed is lost, a good one is stored and the modem set up again."""

import kxjourney
from kxjourney import modem, wait_until

OPTIONS = "Options"


class ModemSettings(modem.ModemJourney):
    def test_configure_shows_the_modems_settings_and_state_and_stores_a_change(self):
        pair = self.modem_pair("full")
        kexora = self.modem_kexora(pair)
        kexora.press_panel_key(kxjourney.panel.OPTIONS, kxjourney.panel.PHONE_LAYOUT)
        kexora.wait_window(OPTIONS)
        kexora.click("Configure...", "push button", window=OPTIONS)
        dialog = kexora.wait_window(modem.LINE)
        kexora.control("Ready for calls", "label", window=modem.LINE)
        self.assertEqual(kexora.control("Port:", "text", window=modem.LINE).text(),
                         pair.port["a"])
        self.shot("modem-settings", dialog)
        speed = kexora.click(r"Speed \(bit/s\):", "text", window=modem.LINE)
        kexora.desktop.key("ctrl+a")
        kexora.desktop.type_text("1234")
        wait_until(lambda: speed.text() == "1234", what="the speed typed")
        kexora.desktop.key("Return")
        kexora.control("Please enter one of the speeds.*", "label")
        kexora.desktop.key("Return")
        wait_until(lambda: speed.focused, what="the speed's field, to put right")
        kexora.desktop.key("ctrl+a")
        kexora.desktop.type_text("57600")
        wait_until(lambda: speed.text() == "57600", what="the speed typed again")
        kexora.desktop.key("Return")
        kexora.wait_no_window(modem.LINE)
        self.wait_modem_ready(kexora, pair, 2)
        kexora.click("Cancel", "push button", window=OPTIONS)
        kexora.wait_no_window(OPTIONS)
        self.assertEqual(kexora.terminate(), 0)


if __name__ == "__main__":
    kxjourney.main()
