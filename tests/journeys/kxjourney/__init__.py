"""The journeys' harness: the real kexora on a desktop of its own, driven from outside."""

from . import panel, phone
from .desktop import Desktop, Window
from .faxes import fax_pages
from .journey import Journey, main
from .kexora import Kexora
from .wait import WaitTimeout, wait_until

__all__ = ["panel", "phone", "Desktop", "Window", "fax_pages", "Journey", "main", "Kexora",
           "WaitTimeout", "wait_until"]
