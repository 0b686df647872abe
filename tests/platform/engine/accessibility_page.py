#!/usr/bin/python3
"""Reads the page in the running Pavlon over AT-SPI, as a screen reader does: the heading,
paragraph, link and form field of the page in the browser window, under its document; moves to
the page's button that opens a window of its own and presses Enter, and reads that window's
page; moves to the link and follows it.

Usage: accessibility_page.py BROWSER_CAPTION_PATTERN

Runs in the desktop session of accessibility_walk.sh, with accessibility switched on and the
page article.html shown in the browser window."""

import subprocess

import pyatspi

from atspi import application, check, finish, wait_for, window


def descendants(node):
    for child in node:
        if child is None:
            continue
        yield child
        yield from descendants(child)


def document(window):
    for node in descendants(window):
        if node.getRoleName() == "document web":
            return node
    return None


def text_of(node):
    try:
        text = node.queryText()
        return text.getText(0, text.characterCount).replace("\ufffc", "").strip()
    except NotImplementedError:
        return node.name


def read(window, expected):
    """The page's objects as a screen reader lists them, once expected shows among them."""

    def ready():
        page = document(window)
        if page is None:
            return None
        nodes = [(node.getRoleName(), node.name, text_of(node)) for node in descendants(page)]
        return nodes if any(expected in (name, text) for _, name, text in nodes) else None

    return wait_for(f"page object {expected!r} in {window.name!r}", ready)


def find(window, role, name):
    page = document(window)
    for node in descendants(page) if page is not None else ():
        if node.getRoleName() == role and (node.name == name or text_of(node) == name):
            return node
    return None


app = wait_for("application Pavlon on the accessibility bus", application)
browser = wait_for("browser window titled Article", lambda: window(app, "frame", "Article"))
nodes = read(browser, "Reading aloud")
print("The page in the browser window:")
for role, name, text in nodes:
    print(f"    {role:14} {name!r} {text!r}")
roles = {(role, name or text) for role, name, text in nodes}
check(("heading", "Reading aloud") in roles, "no heading 'Reading aloud'")
check(("paragraph", "") in roles and ("label", "First paragraph of the page.") in roles,
      "no paragraph with its text")
check(("link", "Next page") in roles, "no link 'Next page'")
check(("text", "Your name") in roles, "no text field named 'Your name'")
check(any(role == "push button" and (name or text) == "Open the notes" for role, name, text in nodes),
      "no button 'Open the notes'")

def press_enter_on(window_title, node):
    """Focuses the node through the tree, as a screen reader's user moves to it, and presses
    Enter on it in its window."""
    subprocess.run(["xdotool", "search", "--name", f"^{window_title}$", "windowactivate", "--sync"],
                   check=True)
    check(node.queryComponent().grabFocus(), f"{node.getRoleName()} {node.name!r} takes no focus")
    wait_for(f"focus on {node.name!r}",
             lambda: True if node.getState().contains(pyatspi.STATE_FOCUSED) else None)
    subprocess.run(["xdotool", "key", "Return"], check=True)


# From the address box, where the address was typed, past the toolbar into the page.
subprocess.run(["xdotool", "key", "Tab", "Tab"], check=True)

# The button opens a window of its own, whose page reads as well.
press_enter_on("Article", wait_for("button 'Open the notes'",
                                   lambda: find(browser, "push button", "Open the notes")))
notes = wait_for("window 'Notes'", lambda: window(app, "frame", "Notes"))
read(notes, "In a window of its own")

# The link leads to the next page in the browser window.
press_enter_on("Article", wait_for("link 'Next page'", lambda: find(browser, "link", "Next page")))
arrived = wait_for("browser window titled Next", lambda: window(app, "frame", "Next"))
read(arrived, "Arrived")

finish()
