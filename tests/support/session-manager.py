#!/usr/bin/python3
# A stand-in for the desktop's session manager: owns its name on the session bus, registers the
# clients that ask, and ends the session when told. Reads commands on standard input, one a line:
#   end   asks every client whether the session may end (QueryEndSession), and once each has
#         answered, ends it (EndSession), as a real session manager does
#   stop  tells every client to quit at once (Stop)
# Prints "ready" once the name is its own, then one line per event: "registered <app id>",
# "answered <true|false>", "unregistered". Runs until killed.
import sys

from gi.repository import Gio, GLib

NAME = 'org.gnome.SessionManager'
NODES = Gio.DBusNodeInfo.new_for_xml(f'''
<node>
  <interface name="{NAME}">
    <method name="RegisterClient">
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="o" direction="out"/>
    </method>
    <method name="UnregisterClient"><arg type="o" direction="in"/></method>
  </interface>
  <interface name="{NAME}.ClientPrivate">
    <method name="EndSessionResponse"><arg type="b" direction="in"/><arg type="s" direction="in"/></method>
    <signal name="Stop"/>
    <signal name="QueryEndSession"><arg type="u"/></signal>
    <signal name="EndSession"><arg type="u"/></signal>
    <signal name="CancelEndSession"/>
  </interface>
</node>''')
MANAGER, CLIENT = NODES.interfaces

bus = Gio.bus_get_sync(Gio.BusType.SESSION)
clients = {}  # object path -> registration id
registered = 0  # clients ever registered, for their paths
waiting = set()  # clients whose answer the current phase waits for
phase = None  # 'QueryEndSession', then 'EndSession'


def say(line):
    print(line, flush=True)


def send_to_clients(signal):
    global phase
    phase = signal
    waiting.update(clients)
    parameters = None if signal == 'Stop' else GLib.Variant('(u)', (0,))
    for path in clients:
        bus.emit_signal(None, path, f'{NAME}.ClientPrivate', signal, parameters)


def on_client_call(_bus, _sender, path, _interface, method, parameters, invocation):
    if method == 'EndSessionResponse':
        say(f'answered {str(parameters.unpack()[0]).lower()}')
        waiting.discard(path)
        if phase == 'QueryEndSession' and not waiting:
            send_to_clients('EndSession')
    invocation.return_value(None)


def on_manager_call(_bus, _sender, _path, _interface, method, parameters, invocation):
    global registered
    if method == 'RegisterClient':
        app_id = parameters.unpack()[0]
        registered += 1
        path = f'/org/gnome/SessionManager/Client{registered}'
        clients[path] = bus.register_object(path, CLIENT, on_client_call, None, None)
        say(f'registered {app_id}')
        invocation.return_value(GLib.Variant('(o)', (path,)))
    elif method == 'UnregisterClient':
        path = parameters.unpack()[0]
        if path in clients:
            bus.unregister_object(clients.pop(path))
            waiting.discard(path)
        say('unregistered')
        invocation.return_value(None)


def on_input(source, _condition):
    line = source.readline()
    if not line:
        return False
    command = line.strip()
    if command == 'end':
        send_to_clients('QueryEndSession')
    elif command == 'stop':
        send_to_clients('Stop')
    return True


def on_lost(*_):
    print(f'{NAME} is taken', file=sys.stderr, flush=True)
    sys.exit(1)


bus.register_object('/org/gnome/SessionManager', MANAGER, on_manager_call, None, None)
Gio.bus_own_name_on_connection(bus, NAME, Gio.BusNameOwnerFlags.NONE, lambda *_: say('ready'), on_lost)
GLib.io_add_watch(sys.stdin, GLib.PRIORITY_DEFAULT, GLib.IO_IN | GLib.IO_HUP, on_input)
GLib.MainLoop().run()
