"""The journeys' one wait: look at a condition again and again until it holds, up to a deadline.
Nothing outside the journey announces the states it waits for (a window mapped, a file written,
a process ended), so it looks every few milliseconds; it never waits a fixed time."""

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
