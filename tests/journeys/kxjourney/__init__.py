"""The journeys' harness: the real kexora on a desktop of its own, driven from outside."""

from .desktop import Desktop, Window
from .journey import Journey, main
from .kexora import Kexora
from . import phone
from .wait import WaitTimeout, wait_until

__all__ = ["Desktop", "Window", "Journey", "main", "Kexora", "WaitTimeout", "wait_until", "phone"]
