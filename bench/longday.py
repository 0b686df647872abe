"""A long day in Pavlon: one run that walks Debian's Python manual, served by the page server, as
a person does, and the tree's memory after the first pages and after the last.

Each page is reached one way of several, in a fixed round: an address typed into the address
box and Enter, a click on the page's "next" link, Back and Forward on the toolbar (worked with
the keyboard: Tab reaches the toolbar, the arrow keys its buttons, Space presses one), and the
manual's search page with a query, typed. A step ends when the caption shows the title that
the page server's script gives the page at its load event (for the search page, once its
results are shown).

The link is clicked where it lies on the screen: each page of the manual says where its
"next" link lies in the view (the page server's reports), and a page at the day's start says
where in the view a click into the window lands.
"""

import html.parser
import os
import time

import pageserver

STEP_WAIT_S = 20
# The toolbar's buttons, left to right.
BUTTONS = ["Back", "Forward", "Stop", "Refresh", "Home", "Search"]
EARLY_PAGES = 10
# From the caption to the next step, as a person's next step would come.
SETTLE_S = 0.2
# The ways, in turn. Its length divides the loads between the two memory readings, so that
# both come after the same kind of step, on a page of the manual; the search page, whose index
# the engine holds while it shows, comes once a round.
ROUND = ["enter", "link", "back", "forward", "search", "enter", "link", "link", "back",
         "forward"]
# From a load to a memory reading: the engine collects a page's garbage in bursts some seconds
# after its load.
MEMORY_AFTER_S = 10
QUERIES = ["split", "tuple", "decorator", "socket", "lambda", "iterator", "unicode", "thread",
           "pickle", "format"]


class Links(html.parser.HTMLParser):
    """The pages that an index page links to, in order, each once."""

    def __init__(self):
        super().__init__()
        self.pages = []

    def handle_starttag(self, tag, attributes):
        found = dict(attributes)
        href = found.get("href") or ""
        if (tag == "a" and "reference internal" in (found.get("class") or "")
                and href.endswith(".html") and href not in self.pages):
            self.pages.append(href)


def library_pages():
    """The library reference's chapters, as its index lists them, as paths on the server."""
    parser = Links()
    with open(os.path.join(pageserver.MANUAL, "library", "index.html"), encoding="utf-8") as f:
        parser.feed(f.read())
    return ["manual/library/" + page for page in parser.pages]


class LongDay:
    def __init__(self, run, server, pages):
        self.run = run
        self.server = server
        self.pages = pages
        self.chapters = library_pages()
        self.history = []  # the pages, as the engine keeps them
        self.at = -1
        self.entered = 0
        self.searched = 0
        self.focus = "address"  # where the keys go: address box, toolbar or page
        self.button = 0  # the toolbar's button that has, or last had, the focus
        self.offset = None  # from a point in the view to the same point in the window
        self.failures = []
        self.steps = 0

    def __call__(self, run):
        self.run = run
        self.server.report_links = True
        try:
            if not self._calibrate():
                self.failures.append("the calibration page did not say where a click lands")
                return
            ways = {"enter": self.enter, "link": self.follow_link, "back": self.back,
                    "forward": self.forward, "search": self.search}
            for step in range(self.pages):
                ways[ROUND[step % len(ROUND)]]()
                self.steps = step + 1
                if self.steps == EARLY_PAGES:
                    run.settle(MEMORY_AFTER_S)
                    run.measure_memory("early_")
        finally:
            self.server.report_links = False
        # As after Enter: the focus in the address box, its caret blinking.
        self._keys("key --delay 0 alt+a")
        self.focus = "address"

    def _keys(self, script):
        self.run.type_keys(f"windowfocus --sync {self.run.window}\n{script}\n").wait()

    def _type(self, page):
        self._keys(f"key --delay 0 alt+a ctrl+a\ntype --delay 0 {self.server.url}{page}\n"
                   "key --delay 0 Return")
        self.focus = "address"

    def _calibrate(self):
        """Loads the page that says where clicks land, and clicks into the middle of the
        window."""
        self._type("calibrate")
        if not self._wait_for(pageserver.CALIBRATION_TITLE):
            return False
        width, height = self.run.size
        clicks = len(self.server.clicks)
        self.run.click_page(width // 2, height // 2)
        self.focus = "page"
        deadline = time.monotonic() + STEP_WAIT_S
        while len(self.server.clicks) == clicks and time.monotonic() < deadline:
            self.run.settle(0.02)
        if len(self.server.clicks) == clicks:
            return False
        x, y = self.server.clicks[-1]
        self.offset = (width // 2 - x, height // 2 - y)
        return True

    def _wait_for(self, title):
        shown = self.run.await_caption(title, time.monotonic() + STEP_WAIT_S)
        self.run.settle(SETTLE_S)
        return shown is not None

    def _expect(self, page):
        if not self._wait_for(pageserver.loaded_title(page)):
            self.failures.append(f"step {self.steps + 1}: {page} did not show")

    def _visit(self, page):
        del self.history[self.at + 1:]
        self.history.append(page)
        self.at = len(self.history) - 1

    def enter(self):
        page = self.chapters[(self.entered * 37) % len(self.chapters)]
        self.entered += 1
        self._type(page)
        self._visit(page)
        self._expect(page)

    def search(self):
        page = f"manual/search.html?q={QUERIES[self.searched % len(QUERIES)]}"
        self.searched += 1
        self._type(page)
        self._visit(page)
        self._expect(page)

    def follow_link(self):
        page = self.history[self.at]
        # The page says where its link lies once it has loaded: give it a moment.
        deadline = time.monotonic() + 2
        while page not in self.server.reports and time.monotonic() < deadline:
            self.run.settle(0.02)
        link = self.server.reports.get(page)
        if link is None:
            # A page without a "next" link: the day goes on by an address instead.
            self.enter()
            return
        x, y, target = link
        self.run.click_page(x + self.offset[0], y + self.offset[1])
        self.focus = "page"
        self._visit(target)
        self._expect(target)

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
