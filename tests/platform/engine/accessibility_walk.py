#!/usr/bin/python3
"""Walks the accessibility tree of the running Pavlon over AT-SPI, as a screen reader sees it:
every control that shows has a role and a name, the toolbar's buttons are named by their words,
the address box by "Address", the status labels by their current texts; the menus, the About
dialog's texts and buttons too. Presses Home and, in the About dialog, OK through the
accessibility interface. Prints what a screen reader reads for each control.

Runs in the desktop session of accessibility_walk.sh, with accessibility switched on, which gives
it the build's names: accessibility_walk.py CAPTION ABOUT_CAPTION TITLE RELEASE CONTACT"""

import locale
import subprocess
import sys
import time

import pyatspi

from atspi import application, check, finish, showing, wait_for, window

# Roles of the controls that a screen reader announces by name; containers such as fillers,
# the menu bar, a popup menu or the page are announced by what they hold.
NAMED_ROLES = {"push button", "label", "text", "menu item", "image", "combo box", "dialog", "frame"}
# The captions, the title, the release and the contact, as the build gives them.
CAPTION, ABOUT, TITLE, RELEASE, CONTACT = sys.argv[1:6]


def controls(node, path=()):
    """The objects that show under node, with the roles of those above them; the page's own
    tree is the engine's and is not walked."""
    found = []
    for child in node:
        if child is None or not showing(child):
            continue
        found.append((child, path))
        if child.getRoleName() != "document web":
            found += controls(child, path + (child.getRoleName(),))
    return found


def one(found, role, name):
    matches = [node for node, _ in found if node.getRoleName() == role and node.name == name]
    check(len(matches) == 1, f"{len(matches)} {role}s named {name!r}, not one")
    return matches[0] if matches else None


def press(node):
    action = node.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    check("Press" in names, f"{node.name!r} has no Press action: {names}")
    if "Press" in names:
        action.doAction(names.index("Press"))


def report(title, found):
    print(title)
    for node, path in found:
        if node.getRoleName() in NAMED_ROLES:
            where = " in " + path[-1] if path else ""
            print(f"    {node.getRoleName():12} {node.name!r}{where}")


app = wait_for("application Pavlon on the accessibility bus", application)
main = wait_for("browser window", lambda: window(app, "frame", CAPTION))
found = controls(main)

for node, _ in found:
    if node.getRoleName() in NAMED_ROLES:
        check(node.name.strip() != "", f"a {node.getRoleName()} without a name")

buttons = [node for node, path in found if node.getRoleName() == "push button" and "tool bar" in path]
check([b.name for b in buttons] == ["Back", "Forward", "Stop", "Refresh", "Home", "Search"],
      f"toolbar buttons {[b.name for b in buttons]}")
combo = [node for node, _ in found if node.getRoleName() == "combo box"]
check(len(combo) == 1, "no address box")
if combo:
    entries = [c for c in combo[0] if c is not None and c.getRoleName() == "text"]
    check([e.name for e in entries] == ["Address"], f"the address box's entry: {[e.name for e in entries]}")
    labels = [r.getTarget(0).name for r in combo[0].getRelationSet()
              if r.getRelationType() == pyatspi.RELATION_LABELLED_BY]
    check(labels == ["Address:"], f"the address box is labelled by {labels}")
    check(combo[0].name == "Pavlon ", f"the address box reads {combo[0].name!r}")
one(found, "label", "Address:")
one(found, "label", TITLE)
one(found, "label", "0")
# The date and the clock as the regional settings write them, read a moment ago.
locale.setlocale(locale.LC_TIME, "")
today = time.strftime("%x")
one(found, "label", today)
moments = {time.strftime("%X", time.localtime(time.time() - s)) for s in range(4)}
clock = [node.name for node, _ in found if node.getRoleName() == "label" and node.name in moments]
check(len(clock) == 1, f"no clock label reading one of {sorted(moments)}")
one(found, "menu bar", "")
for menu in ("File", "Help"):
    one(found, "menu item", menu)
# The items of a closed menu do not show; they are there for when it opens.
items = [(item, ("popup menu " + menu.name,)) for menu, _ in found if menu.getRoleName() == "menu item"
         for popup in menu for item in popup if item is not None]
check([item.name for item, _ in items] == ["Exit", "About"],
      f"menu items {[item.name for item, _ in items]}")
one(found, "document web", "")
report(f"Browser window {CAPTION!r}:", found + items)

# Home, pressed through the accessibility interface, runs its command: the built-in home page
# loads and names the window.
home = [b for b in buttons if b.name == "Home"]
if home:
    press(home[0])
    wait_for("title 'Pavlon Home' after Home was pressed",
             lambda: main if main.name == "Pavlon Home" else None, 15)

# Help > About from the keyboard; its texts and buttons.
subprocess.run(["xdotool", "key", "--clearmodifiers", "alt+h"], check=True)
time.sleep(0.3)
subprocess.run(["xdotool", "key", "a"], check=True)
about = wait_for("About dialog", lambda: window(app, "dialog", ABOUT))
found = controls(about)
for node, _ in found:
    if node.getRoleName() in NAMED_ROLES:
        check(node.name.strip() != "", f"a {node.getRoleName()} without a name in the About dialog")
one(found, "push button", "OK")
one(found, "push button", "System Info...")
one(found, "image", "Pavlon")
for text in ("Pavlon", RELEASE, f"Mail your test opinions to: {CONTACT}",
             "Warning: I do not take any resposebillity for any harm this software will cause "
             "to either software or and hardware. USE AT OWN RISK!"):
    one(found, "label", text)
report(f"Dialog {ABOUT!r}:", found)
ok = [node for node, _ in found if node.getRoleName() == "push button" and node.name == "OK"]
if ok:
    press(ok[0])
    wait_for("end of the About dialog after OK was pressed",
             lambda: True if window(app, "dialog", ABOUT) is None else None, 10)

finish()
