"""The owner's pager as a user sets it up: Options > Mailboxes > Properties, the pager's number
and a page for every voice message, and the shortest time between retries (a minute)."""

from . import panel
from .exerciser import show_page
from .wait import wait_until

OPTIONS = "Options"
SHEET = "Mailbox Properties.*"


def retype(journey, kexora, label, text):
    field = kexora.click(label, "text", window=SHEET)
    journey.desktop.key("ctrl+a")
    journey.desktop.type_text(text)
    wait_until(lambda: field.text() == text, what=f"'{text}' typed at {label}")


def page_the_owner_at(journey, kexora, own_number, number, shots):
    """The owner's own number and the pager's, both of seven digits; a page for every voice
    message, a minute between retries. The sheet's pages are shot as shots + "-pager-page" and
    shots + "-retry-fax-page"."""
    kexora.press_panel_key(panel.OPTIONS, panel.PHONE_LAYOUT)
    kexora.wait_window(OPTIONS)
    own = kexora.click("Your number:", "text", window=OPTIONS)
    journey.desktop.type_text(own_number)
    wait_until(lambda: own.text() == own_number, what="the own number typed")
    show_page(kexora, "Mailboxes", OPTIONS)
    kexora.click("Properties...", "push button", window=OPTIONS)
    sheet = kexora.wait_window(SHEET)
    show_page(kexora, "Pager", SHEET)
    # The number's field is a telephone-number picture (country, area code, number): Home and
    # two Tabs reach the number's section, whose second place the caret then stands on with a
    # three-digit area code; Left moves it to the first.
    field = kexora.click("Pager number:", "text", window=SHEET)
    journey.desktop.key("Home", "Tab", "Tab", "Left")
    journey.desktop.type_text(number)
    shown = f"{number[:3]}-{number[3:]}"
    wait_until(lambda: field.text().endswith(shown), what=f"{shown} typed as the pager's",
               explain=field.text)
    if not kexora.control("Voice messages", "check box", window=SHEET).checked:
        kexora.choose("Voice messages", window=SHEET)
    journey.shot(f"{shots}-pager-page", sheet)
    show_page(kexora, "Fax", SHEET)
    if not kexora.control("Try again later", "check box", window=SHEET).checked:
        kexora.choose("Try again later", window=SHEET)
    retype(journey, kexora, "Minutes between retries:", "1")
    journey.shot(f"{shots}-retry-fax-page", sheet)
    kexora.click("OK", "push button", window=SHEET)
    kexora.wait_no_window(SHEET)
    kexora.click("OK", "push button", window=OPTIONS)
    kexora.wait_no_window(OPTIONS)
