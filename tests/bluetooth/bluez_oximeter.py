'''BlueZ stand-in for the Bluetooth link tests

The bluez5 template of python-dbusmock, with paired serial-port oximeters: a profile registered
with ProfileManager1 is remembered with its owner, and Device1.ConnectProfile hands that profile
one end of a socket pair through Profile1.NewConnection. The other end is relayed to the
pseudo-terminal of a simulated oximeter, at 4800 baud for the version query and afterwards at
the rate the device announced, as the oximeter's own radio module does on its serial line.
'''

import os
import select
import socket
import termios
import threading
import tty

import dbus

from dbusmock import mockobject
from dbusmock.templates import bluez5
from dbusmock.templates.bluez5 import *  # noqa: F401,F403 pylint: disable=wildcard-import

SERIAL_PORT_UUID = '00001101-0000-1000-8000-00805f9b34fb'
VERSION_COMMAND = 0xFD
VERSION_REPLY_SIZE = 13


def bluez_error(name, text):
    return dbus.exceptions.DBusException(text, name='org.bluez.Error.' + name)


class Relay(threading.Thread):
    '''Carries bytes between the device's end of the socket pair and the oximeter's line.'''

    def __init__(self, sock, line_path):
        super().__init__(daemon=True)
        self.sock = sock
        self.line = os.open(line_path, os.O_RDWR | os.O_NOCTTY)
        tty.setraw(self.line)
        self.data_rate = None
        self.version = None  # bytes of the version reply seen while one is expected

    def set_rate(self, rate):
        attributes = termios.tcgetattr(self.line)
        attributes[4] = attributes[5] = getattr(termios, f'B{rate}')
        termios.tcsetattr(self.line, termios.TCSANOW, attributes)

    def to_device(self, data):
        if len(data) >= 3 and data[2] == VERSION_COMMAND:
            self.set_rate(4800)
            self.version = bytearray()
        elif self.data_rate:
            self.set_rate(self.data_rate)
        os.write(self.line, data)

    def watch_version(self, data):
        if self.version is None:
            return
        self.version += data
        if len(self.version) >= VERSION_REPLY_SIZE:
            if self.version[:2] == b'\x55\xaa':
                self.data_rate = int.from_bytes(self.version[9:13], 'big')
            self.version = None

    def run(self):
        try:
            while True:
                ready, _, _ = select.select([self.sock, self.line], [], [])
                if self.sock in ready:
                    data = self.sock.recv(4096)
                    if not data:
                        break
                    self.to_device(data)
                if self.line in ready:
                    data = os.read(self.line, 4096)  # the oximeter hanging up raises EIO
                    if not data:
                        break
                    self.watch_version(data)
                    self.sock.sendall(data)
        except OSError:
            pass
        finally:
            self.sock.close()
            os.close(self.line)


@dbus.service.method(PROFILE_MANAGER_IFACE, in_signature='osa{sv}', out_signature='',
                     sender_keyword='sender', connection_keyword='connection')
def RegisterProfile(manager, path, uuid, _options, sender, connection):
    key = (str(sender), str(path))
    if key in manager.profiles:
        raise bluez_error('AlreadyExists', 'Already Exists')
    manager.profiles[key] = str(uuid).lower()

    # As bluetoothd does, a profile ends with the connection of the program that registered it.
    def owner_changed(new_owner):
        if not new_owner:
            manager.profiles.pop(key, None)
    manager.watches.append(connection.watch_name_owner(str(sender), owner_changed))


def registered_profile(uuid):
    profiles = mockobject.objects['/org/bluez'].profiles
    return next((key for key, value in reversed(profiles.items()) if value == uuid.lower()), None)


@dbus.service.method(DEVICE_IFACE, in_signature='s', out_signature='',
                     async_callbacks=('reply', 'error'), connection_keyword='connection')
def ConnectProfile(device, uuid, reply, error, connection):
    adapter = mockobject.objects[str(device.props[DEVICE_IFACE]['Adapter'])]
    profile = registered_profile(str(uuid))
    if not adapter.props[ADAPTER_IFACE]['Powered']:
        error(bluez_error('NotReady', 'Resource Not Ready'))
    elif device.out_of_range:
        error(bluez_error('Failed', 'br-connection-page-timeout'))
    elif profile is None:
        error(bluez_error('NotAvailable', 'Protocol not available'))
    else:
        ours, theirs = socket.socketpair()
        relay = Relay(ours, device.line_path)

        def handed_over():
            relay.start()
            reply()

        def refused(exception):
            ours.close()
            error(exception)

        owner, path = profile
        connection.call_async(owner, path, 'org.bluez.Profile1', 'NewConnection', 'oha{sv}',
                              (dbus.ObjectPath(device.__dbus_object_path__),
                               dbus.types.UnixFd(theirs), {}),
                              handed_over, refused)
        theirs.close()


@dbus.service.method(BLUEZ_MOCK_IFACE, in_signature='ssss', out_signature='s')
def AddOximeter(self, adapter_device_name, address, alias, line_path):
    '''Adds a paired oximeter offering the serial port, reached at the pseudo-terminal line_path.

    Returns the new object path.
    '''
    path = self.AddDevice(adapter_device_name, address, alias)
    self.PairDevice(adapter_device_name, address, 0x1F00)
    device = mockobject.objects[path]
    device.props[DEVICE_IFACE]['UUIDs'] = dbus.Array([SERIAL_PORT_UUID], signature='s',
                                                     variant_level=1)
    device.methods[DEVICE_IFACE]['ConnectProfile'] = ('s', '', '', ConnectProfile)
    device.line_path = line_path
    device.out_of_range = False
    return path


@dbus.service.method(BLUEZ_MOCK_IFACE, in_signature='s', out_signature='')
def MoveOutOfRange(_self, device_path):
    '''Makes the device's connections fail as a device out of reach does.'''
    mockobject.objects[device_path].out_of_range = True


def load(mock, parameters):
    bluez5.load(mock, parameters)
    manager = mockobject.objects['/org/bluez']
    manager.profiles = {}  # (owner, path) -> UUID, in the order of registration
    manager.watches = []
    manager.methods[PROFILE_MANAGER_IFACE]['RegisterProfile'] = (
        'osa{sv}', '', '', RegisterProfile)
