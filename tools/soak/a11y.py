#!/usr/bin/env python3
"""The soak run's eyes on the app's controls: the accessibility tree the app exposes over
AT-SPI (the same one a screen reader reads), with each control's role, name, state and place
on the screen.

Qt 6.4 joins the accessibility bus only when it finds the org.a11y.Bus service on its
session bus (the address given by AT_SPI_BUS_ADDRESS or the screen's AT_SPI_BUS property
is taken before its bridge listens, and so is lost). The app runs on a private session
bus of its own (scripts/run), so the run starts one accessibility bus for itself and, on
each start's session bus, a small org.a11y.Bus service that hands out that bus's address
and says accessibility is on (`bridge`, run as its own process).

Needs PyGObject with the Atspi typelib (Debian: python3-gi, gir1.2-atspi-2.0).
"""
import os
import subprocess
import sys
import time
from pathlib import Path

LAUNCHER = "/usr/libexec/at-spi-bus-launcher"

# The roles a person acts on: pressed, chosen, ticked, switched to.
ACTIONABLE = {"push button", "toggle button", "check box", "radio button", "menu item", "check menu item",
              "radio menu item", "page tab", "link", "combo box", "list item", "table row", "table cell",
              "spin button", "slider", "text", "entry", "password text"}


def available():
    """Whether PyGObject and the Atspi typelib load in this interpreter."""
    try:
        import gi
        gi.require_version("Atspi", "2.0")
        from gi.repository import Atspi  # noqa: F401
        return True
    except (ImportError, ValueError):
        return False


def start_bus(log):
    """An accessibility bus for the run: (process, address). The desktop's own bus launcher
    runs on the run's session bus, without a screen so that it marks none with the bus's
    address (see the module's notes); it starts the bus and the registry, which lists the
    applications."""
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "AT_SPI_BUS_ADDRESS")}
    launcher = subprocess.Popen([LAUNCHER, "--launch-immediately"], env=env, stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=log, start_new_session=True)
    # Asked only once the launcher holds its name: a call before would have the bus start
    # another launcher, with the bus's own environment.
    for _ in range(100):
        owned = subprocess.run(["dbus-send", "--session", "--print-reply=literal", "--dest=org.freedesktop.DBus",
                                "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", "string:org.a11y.Bus"],
                               env=env, capture_output=True, text=True)
        if "true" in owned.stdout:
            reply = subprocess.run(["dbus-send", "--session", "--print-reply=literal", "--dest=org.a11y.Bus",
                                    "/org/a11y/bus", "org.a11y.Bus.GetAddress"], env=env, capture_output=True,
                                   text=True)
            address = reply.stdout.strip()
            if reply.returncode == 0 and address:
                return launcher, address
        if launcher.poll() is not None:
            break
        time.sleep(0.1)
    raise SystemExit("soak: the accessibility bus did not start")


def start_bridge(session_address, a11y_address, log):
    """The org.a11y.Bus service on an app's session bus (see the module's notes)."""
    env = dict(os.environ, DBUS_SESSION_BUS_ADDRESS=session_address)
    return subprocess.Popen([sys.executable, str(Path(__file__).resolve()), "bridge", a11y_address], env=env,
                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=log)


def serve_bridge(a11y_address):
    """Owns org.a11y.Bus on the session bus: GetAddress answers the accessibility bus's
    address; org.a11y.Status says accessibility is on. Ends with the session bus."""
    from gi.repository import Gio, GLib
    node = Gio.DBusNodeInfo.new_for_xml("""<node>
      <interface name="org.a11y.Bus"><method name="GetAddress"><arg type="s" direction="out"/></method></interface>
      <interface name="org.a11y.Status">
        <property name="IsEnabled" type="b" access="readwrite"/>
        <property name="ScreenReaderEnabled" type="b" access="readwrite"/>
      </interface></node>""")
    connection = Gio.bus_get_sync(Gio.BusType.SESSION, None)

    def method_call(_conn, _sender, _path, _iface, _name, _params, invocation):
        invocation.return_value(GLib.Variant("(s)", (a11y_address,)))

    def get_property(_conn, _sender, _path, _iface, name):
        return GLib.Variant("b", name == "IsEnabled")

    for interface in node.interfaces:
        connection.register_object("/org/a11y/bus", interface, method_call, get_property, None)
    Gio.bus_own_name_on_connection(connection, "org.a11y.Bus", Gio.BusNameOwnerFlags.NONE, None, None)
    loop = GLib.MainLoop()
    connection.connect("closed", lambda *_: loop.quit())
    loop.run()


# Roles of the layers over a window's content: a sheet, a menu, a popover. The controls
# of the top one are the ones a person can reach while it is open.
LAYERS = {"dialog", "popup menu", "menu", "alert", "tool tip", "window"}


class Control:
    """One node as the tree showed it: its role, name, the layer it sits in (the index of
    the sheet or menu over the window, in the tree's order, or -1 for the window's own
    content, and that layer's role: "dialog", "popup menu" …, "" for the window's own) and
    its place on the screen."""
    __slots__ = ("role", "name", "layer", "layer_role", "x", "y", "w", "h", "checked", "focused", "enabled", "node")

    def __init__(self, role, name, layer, extents, checked, focused, enabled, node, layer_role=""):
        self.role, self.name, self.layer, self.layer_role = role, name, layer, layer_role
        self.x, self.y, self.w, self.h = extents
        self.checked, self.focused, self.enabled, self.node = checked, focused, enabled, node

    @property
    def centre(self):
        return self.x + self.w // 2, self.y + self.h // 2

    @property
    def actionable(self):
        return self.enabled and self.role in ACTIONABLE

    def __repr__(self):
        return f"<{self.role} {self.name!r} at {self.x},{self.y} {self.w}x{self.h} layer {self.layer}>"


class Reader:
    """Reads the app's windows and controls from the accessibility bus."""

    def __init__(self, address):
        os.environ["AT_SPI_BUS_ADDRESS"] = address
        import gi
        gi.require_version("Atspi", "2.0")
        from gi.repository import Atspi
        self.Atspi = Atspi
        Atspi.init()

    def application(self, pid):
        """The app's root in the tree (it joins a moment after its window shows), or None."""
        Atspi = self.Atspi
        desktop = Atspi.get_desktop(0)
        desktop.clear_cache()
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            try:
                if app is not None and app.get_process_id() == pid:
                    app.set_cache_mask(Atspi.Cache.NONE)
                    return app
            except Exception:  # an application that just left the bus
                continue
        return None

    def windows(self, app):
        """The app's windows: {title: node} of those on screen."""
        result = {}
        try:
            for i in range(app.get_child_count()):
                window = app.get_child_at_index(i)
                if window is not None and self.showing(window):
                    result.setdefault(window.get_name(), window)
        except Exception:
            pass
        return result

    def showing(self, node):
        states = node.get_state_set()
        return states.contains(self.Atspi.StateType.SHOWING) and states.contains(self.Atspi.StateType.VISIBLE)

    def nodes(self, window, limit=4000):
        """Every node on screen in a window with a size, in the tree's order (labels too,
        which mark rows); a pane that is not showing is not looked into."""
        Atspi = self.Atspi
        found = []
        seen = 0
        layers = 0
        stack = [(window, -1, "")]
        while stack and seen < limit:
            node, layer, layer_role = stack.pop()
            seen += 1
            try:
                role = node.get_role_name()
                name = node.get_name() or ""
                states = node.get_state_set()
                if node is not window and not (states.contains(Atspi.StateType.SHOWING)
                                               and states.contains(Atspi.StateType.VISIBLE)):
                    continue
                count = node.get_child_count()
            except Exception:
                continue
            if node is not window and role in LAYERS:
                layer, layer_role = layers, role
                layers += 1
            extents = (0, 0, 0, 0)
            if node is not window and (role in ACTIONABLE or (name and role in ("label", "list item"))):
                try:
                    e = node.get_extents(Atspi.CoordType.SCREEN)
                    extents = (e.x, e.y, e.width, e.height)
                except Exception:
                    pass
            if extents[2] > 1 and extents[3] > 1 and node is not window:
                found.append(Control(role, name, layer, extents, states.contains(Atspi.StateType.CHECKED),
                                     states.contains(Atspi.StateType.FOCUSED),
                                     states.contains(Atspi.StateType.ENABLED), node, layer_role))
            for i in reversed(range(min(count, 500))):
                try:
                    child = node.get_child_at_index(i)
                except Exception:
                    continue
                if child is not None:
                    stack.append((child, layer, layer_role))
        return found

    def press(self, control):
        """The control's own action (as a screen reader's press), for one the pointer cannot
        reach; False when it has none."""
        try:
            action = control.node.get_action_iface()
            if action and action.get_n_actions() > 0:
                return action.do_action(0)
        except Exception:
            pass
        return False


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "bridge":
        serve_bridge(sys.argv[2])
    else:
        raise SystemExit("usage: a11y.py bridge ADDRESS")
