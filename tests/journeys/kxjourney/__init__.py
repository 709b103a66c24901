"""The journeys' harness: the real kexora on a desktop of its own, driven from outside."""

from . import panel, phone, sip
from .desktop import Desktop, Window
from .exerciser import Exerciser, pages, show_page, shown_page
from .faxes import fax_pages
from .journey import Journey, main
from .kexora import Kexora
from .wait import Output, WaitTimeout, wait_until

__all__ = ["panel", "phone", "sip", "Desktop", "Window", "fax_pages", "Journey", "main",
           "Kexora", "Output", "WaitTimeout", "wait_until", "Exerciser", "pages", "show_page",
           "shown_page"]
