"""A long day in Pavlon: one run that visits the loopback server's pages one after another, as
a person does, and the tree's memory after the first pages and after the last.

Each page is reached one way of five, in turn: an address typed into the address box and
Enter, a click on the page's link, Back, Forward and Refresh on the toolbar, worked with the
keyboard (Tab reaches the toolbar, the arrow keys its buttons, Space presses one). A step ends
when the caption shows the page it leads to; Refresh, which leads to the page already shown,
ends when the server has been asked for the page again and the load has had time to end.
"""

import time

import pageserver

STEP_WAIT_S = 15
# The toolbar's buttons, left to right.
BUTTONS = ["Back", "Forward", "Stop", "Refresh", "Home", "Search"]
EARLY_PAGES = 10
# From the caption, or the server's answer to Refresh, to the end of the load: the next step
# starts once the page has loaded, as a person's would.
SETTLE_S = 0.2


class LongDay:
    def __init__(self, run, server, pages):
        self.run = run
        self.server = server
        self.pages = pages
        self.history = []  # the pages' numbers, as the engine keeps them
        self.at = -1
        self.next_number = 1
        self.focus = "address"  # where the keys go: address box, toolbar or page
        self.button = 0  # the toolbar's button that has, or last had, the focus
        self.captions = []
        self.failures = []
        self.steps = 0

    def __call__(self, run):
        run.on_caption = lambda caption, received: self.captions.append(caption)
        ways = [self.enter, self.follow_link, self.back, self.forward, self.refresh]
        for step in range(self.pages):
            ways[step % len(ways)]()
            self.steps = step + 1
            if self.steps == EARLY_PAGES:
                run.follow_until(lambda: False, time.monotonic() + 2)
                run.measure_memory("early_")
        # As after Enter: the focus in the address box, its caret blinking.
        self._keys("key --delay 0 alt+a")
        self.focus = "address"
        del run.on_caption

    def _keys(self, script):
        typist = self.run.type_keys(f"windowfocus --sync {self.run.window}\n{script}\n")
        typist.wait()

    def _url(self, number):
        return f"{self.server.url}day/{number}"

    def _expect(self, number, request_count=None):
        """Waits until the caption shows the page; for Refresh, until the server has served
        it once more and the load has had time to end."""
        title = pageserver.day_title(number)
        deadline = time.monotonic() + STEP_WAIT_S
        if request_count is None:
            done = self.run.follow_until(lambda: title in self.captions, deadline)
        else:
            path = f"/day/{number}"
            # The server's count changes with no X event to wake the wait: it is looked at
            # every 20 ms.
            while not (done := self.server.count(path) > request_count):
                if time.monotonic() > deadline:
                    break
                self.run.follow_until(lambda: False, min(deadline, time.monotonic() + 0.02))
        self.run.follow_until(lambda: False, time.monotonic() + SETTLE_S)
        self.captions.clear()
        if not done:
            self.failures.append(f"step {self.steps + 1}: {title} did not show")

    def _visit(self, number):
        del self.history[self.at + 1:]
        self.history.append(number)
        self.at = len(self.history) - 1

    def enter(self):
        number = self.next_number
        self.next_number += 1
        self._keys(f"key --delay 0 alt+a ctrl+a\ntype --delay 0 {self._url(number)}\n"
                   "key --delay 0 Return")
        self.focus = "address"
        self._visit(number)
        self._expect(number)

    def follow_link(self):
        number = self.history[self.at] + 1
        self.next_number = max(self.next_number, number + 1)
        # Into the middle of the page, which is all link.
        width, height = self.run.size
        self._keys(f"mousemove --window {self.run.window} {width // 2} {height // 2}\n"
                   "click 1")
        self.focus = "page"
        self._visit(number)
        self._expect(number)

    def _press(self, name):
        if self.focus == "page":
            self._keys("key --delay 0 alt+a")
            self.focus = "address"
        moves = []
        if self.focus == "address":
            moves.append("Tab")
        target = BUTTONS.index(name)
        step = "Right" if target > self.button else "Left"
        moves += [step] * abs(target - self.button)
        self._keys(f"key --delay 0 {' '.join(moves + ['space'])}")
        self.focus = "toolbar"
        self.button = target

    def back(self):
        self._press("Back")
        self.at -= 1
        self._expect(self.history[self.at])

    def forward(self):
        self._press("Forward")
        self.at += 1
        self._expect(self.history[self.at])

    def refresh(self):
        number = self.history[self.at]
        before = self.server.count(f"/day/{number}")
        self._press("Refresh")
        self._expect(number, request_count=before)
