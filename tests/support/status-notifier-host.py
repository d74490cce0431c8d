#!/usr/bin/python3
# A stand-in for a desktop panel that shows indicator icons: owns the StatusNotifier
# watcher's name on the session bus, says a host is registered, and accepts the icons that
# register with it. Prints "ready" once the name is its own; runs until killed.
import sys

from gi.repository import Gio, GLib

NAME = 'org.kde.StatusNotifierWatcher'
INTERFACE = Gio.DBusNodeInfo.new_for_xml(f'''
<node>
  <interface name="{NAME}">
    <method name="RegisterStatusNotifierItem"><arg type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
  </interface>
</node>''').interfaces[0]

items = []


def on_call(_bus, sender, _path, _interface, method, parameters, invocation):
    if method == 'RegisterStatusNotifierItem':
        items.append(sender + parameters.unpack()[0])
    invocation.return_value(None)


def on_get(_bus, _sender, _path, _interface, name):
    return {
        'RegisteredStatusNotifierItems': GLib.Variant('as', items),
        'IsStatusNotifierHostRegistered': GLib.Variant('b', True),
        'ProtocolVersion': GLib.Variant('i', 0),
    }[name]


def on_name(*_):
    print('ready', flush=True)


def on_lost(*_):
    print(f'{NAME} is taken', file=sys.stderr, flush=True)
    sys.exit(1)


bus = Gio.bus_get_sync(Gio.BusType.SESSION)
bus.register_object('/StatusNotifierWatcher', INTERFACE, on_call, on_get, None)
Gio.bus_own_name_on_connection(bus, NAME, Gio.BusNameOwnerFlags.NONE, on_name, on_lost)
GLib.MainLoop().run()
