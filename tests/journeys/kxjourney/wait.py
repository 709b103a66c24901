"""The journeys' one wait: look at a condition again and again until it holds, up to a deadline.
Nothing outside the journey announces the states it waits for (a window mapped, a file written,
a process ended), so it looks every few milliseconds; it never waits a fixed time."""

import os
import select
import time

DEFAULT_TIMEOUT = 60


class WaitTimeout(AssertionError):
    pass


def wait_until(condition, timeout=DEFAULT_TIMEOUT, what="the condition", explain=None,
               interval=0.05):
    deadline = time.monotonic() + timeout
    while True:
        result = condition()
        if result:
            return result
        if time.monotonic() >= deadline:
            detail = f"; {explain()}" if explain else ""
            raise WaitTimeout(f"waited {timeout} s for {what}{detail}")
        # The pause between two looks, without a process of its own to wake it.
        select.select([], [], [], interval)


class Output:
    """What a companion program started with pipes has printed so far, read as it comes."""

    def __init__(self, process):
        self.process = process
        self.text = ""

    def read(self):
        for stream in (self.process.stdout, self.process.stderr):
            if stream is None:
                continue
            while select.select([stream], [], [], 0)[0]:
                chunk = os.read(stream.fileno(), 4096)
                if not chunk:
                    break
                self.text += chunk.decode("utf-8", "replace")
        return self.text

    def wait_for(self, text, timeout=DEFAULT_TIMEOUT):
        """Waits until the program has printed the text."""
        return wait_until(lambda: text in self.read(), timeout=timeout,
                          what=f"'{text}' from {self.process.args[0]}",
                          explain=lambda: f"it printed: {self.read()!r}")

    def wait_exit(self, timeout=DEFAULT_TIMEOUT):
        wait_until(lambda: self.read() is not None and self.process.poll() is not None,
                   timeout=timeout, what=f"{self.process.args[0]} to end",
                   explain=lambda: f"it printed: {self.read()!r}")
        self.read()
        return self.process.returncode
