'''nivarel-cli over libBlueToothIO.so, against a BlueZ stand-in on a private system bus

The stand-in hands the library one end of a socket pair whose other end reaches nivarel-sim's
pseudo-terminal. Run under dbus-run-session so that no session bus leaks; every daemon and
simulator a test starts is ended when it ends. NIVAREL_CLI and NIVAREL_SIM name the programs.
'''

import filecmp
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

import dbus
import dbusmock

CLI = os.environ['NIVAREL_CLI']
SIM = os.environ['NIVAREL_SIM']
TEMPLATE = str(Path(__file__).with_name('bluez_oximeter.py'))
MOCK_IFACE = 'org.bluez.Mock'
ADAPTER_IFACE = 'org.bluez.Adapter1'
TWO_IDS = ['--record', '2:300', '--record', '5:200', '--frame-groups', '64']
FULL_LIST = ['ID   2     total        300 Groups', 'ID   5     total        200 Groups']
CONNECTED = ['CONNECT SUCCEED', 'Connect succeed! Total 8 Frames!']
TIME_LIMIT = 120

NO_SYSTEM_BUS = ('The system message bus cannot be reached, so Bluetooth cannot be used: '
                 'is D-Bus running?')
NO_BLUETOOTHD = ('The Bluetooth service (bluetoothd) is not running: '
                 'start it (systemctl start bluetooth).')
REFUSED = ('The system refused the Bluetooth request (access denied): '
           'this user may not use BlueZ.')
NO_ADAPTER = 'No Bluetooth adapter was found: plug in or switch on the Bluetooth radio.'
ADAPTER_OFF = ('The Bluetooth adapter is switched off: switch Bluetooth on '
               '(bluetoothctl power on).')
NO_PAIRED = ('No paired Bluetooth oximeter (serial port device) was found: pair it first '
             '(bluetoothctl: scan on, pair, trust).')


class Simulator:
    '''nivarel-sim in its own process group, with its command log.'''

    def __init__(self, folder, *options):
        self.log = Path(folder) / f'commands-{id(self)}.log'
        self.process = subprocess.Popen(
            [SIM, '--log', str(self.log), '--type', '2', '--baud', '115200', *options],
            stdout=subprocess.PIPE, text=True, start_new_session=True)
        self.line = '/dev/' + self.process.stdout.readline().strip()

    def commands(self):
        return self.log.read_text().splitlines() if self.log.exists() else []

    def stop(self):
        if self.process.poll() is None:
            os.killpg(self.process.pid, signal.SIGTERM)
        self.process.wait()
        self.process.stdout.close()


class BluetoothLinkTest(dbusmock.DBusTestCase):
    '''Each test has its own folder, simulators and stand-in; the system bus is shared.'''

    @classmethod
    def start_bus(cls):
        cls.start_system_bus()

    @classmethod
    def setUpClass(cls):
        cls.bus = None
        try:
            cls.start_bus()
            cls.bus = cls.get_dbus(system_bus=True)
        except BaseException:
            cls.tearDownClass()  # a bus started before the failure is stopped all the same
            raise

    @classmethod
    def tearDownClass(cls):
        if cls.bus:
            cls.bus.close()
        super().tearDownClass()

    def setUp(self):
        self.folder = Path(tempfile.mkdtemp(prefix='nivarel-bluez-'))
        self.simulators = []
        self.bluez = None
        self.stand_in = None

    def tearDown(self):
        for sim in self.simulators:
            sim.stop()
        if self.stand_in:
            self.stand_in.terminate()
            self.stand_in.wait()
        shutil.rmtree(self.folder)

    def start_bluez(self):
        self.stand_in, root = self.spawn_server_template(TEMPLATE, {}, stdout=subprocess.DEVNULL)
        self.bluez = dbus.Interface(root, MOCK_IFACE)

    def simulator(self, *options):
        sim = Simulator(self.folder, *options)
        self.simulators.append(sim)
        return sim

    def oximeter(self, address, name, sim):
        return self.bluez.AddOximeter('hci0', address, name, sim.line)

    def cli(self, *args, env=None):
        run = subprocess.run([CLI, *args], cwd=self.folder, capture_output=True, text=True,
                             timeout=TIME_LIMIT, check=False, env=env)
        return run.returncode, run.stdout.splitlines(), run.stderr.splitlines()

    def download(self, out, *link):
        return self.cli('download', *link, '--out', str(self.folder / out))

    def expect_refusal(self, message, env=None):
        status, out, err = self.cli('download', '--bluetooth', '--out', str(self.folder / 'out'),
                                    env=env)
        self.assertEqual(status, 1)
        self.assertEqual(err, [message])
        self.assertEqual(out, [])


class DeviceOverBluetooth(BluetoothLinkTest):

    def test_download_set_clock_and_delete_reach_the_simulated_oximeter(self):
        self.start_bluez()
        self.bluez.AddAdapter('hci0', 'host')
        sim = self.simulator(*TWO_IDS)
        self.oximeter('00:11:22:33:44:55', 'Oximeter', sim)

        status, out, err = self.download('bluetooth', '--bluetooth')
        self.assertEqual((status, err), (0, CONNECTED))
        self.assertEqual(out, FULL_LIST)
        self.assertEqual(sim.commands().count('55 AA F3 00 00 F3'), 1)
        # The same simulator over its serial line serves the reference recording.
        status, out, err = self.download('serial', '--port', sim.line)
        self.assertEqual((status, out), (0, FULL_LIST), err)
        for name in ('ID2.dat', 'ID5.dat'):
            self.assertTrue(filecmp.cmp(self.folder / 'bluetooth' / name,
                                        self.folder / 'serial' / name, shallow=False), name)

        status, _, err = self.cli('set-clock', '--bluetooth', '2010-05-28 14:30:45')
        self.assertEqual((status, err), (0, ['CONNECT SUCCEED', 'Set Date and Time Succeed !']))
        commands = sim.commands()
        low = commands.index('55 AA F7 4A 71 B2')
        self.assertEqual(commands[low + 1], '55 AA F8 E7 B5 94')

        status, _, err = self.cli('delete', '--bluetooth', '--id', '2', '--type', 'spo2pr')
        self.assertEqual((status, err), (0, ['CONNECT SUCCEED', 'Device data cleared !']))
        status, out, _ = self.download('after', '--port', sim.line)
        self.assertEqual((status, out), (0, [FULL_LIST[1]]))

    def test_the_address_setting_picks_one_of_two_oximeters(self):
        self.start_bluez()
        self.bluez.AddAdapter('hci0', 'host')
        first = self.simulator(*TWO_IDS)
        second = self.simulator('--record', '7:100')
        self.oximeter('00:11:22:33:44:55', 'Oximeter A', first)
        self.oximeter('00:11:22:33:44:66', 'Oximeter B', second)

        self.expect_refusal('Several Bluetooth oximeters are paired (00:11:22:33:44:55, '
                            '00:11:22:33:44:66): set BluetoothAddress in Nivarel.ini to the '
                            'one to use.')
        (self.folder / 'Nivarel.ini').write_bytes(
            b'[setup]\r\nBluetoothAddress=00:11:22:33:44:66\r\n')
        status, out, err = self.download('out', '--bluetooth')
        self.assertEqual((status, out), (0, ['ID   7     total        100 Groups']), err)
        self.assertEqual(first.commands(), [])

    def test_a_link_dropped_mid_download_ends_it(self):
        self.start_bluez()
        self.bluez.AddAdapter('hci0', 'host')
        sim = self.simulator(*TWO_IDS, '--hang-up', '2')
        self.oximeter('00:11:22:33:44:55', 'Oximeter', sim)
        status, out, err = self.download('out', '--bluetooth')
        self.assertEqual(status, 1)
        self.assertEqual(err, [*CONNECTED, 'No Connected, please connect device!'])
        self.assertEqual(out, ['ID   2     total         64 Groups',
                               'ID   5     total         64 Groups'])


class BluetoothRefusals(BluetoothLinkTest):

    def test_without_bluetoothd(self):
        self.expect_refusal(NO_BLUETOOTHD)

    def test_without_a_system_bus(self):
        self.expect_refusal(NO_SYSTEM_BUS, env={
            **os.environ, 'DBUS_SYSTEM_BUS_ADDRESS': f'unix:path={self.folder}/no-bus'})

    def test_without_an_adapter(self):
        self.start_bluez()
        self.expect_refusal(NO_ADAPTER)

    def test_with_the_adapter_switched_off(self):
        self.start_bluez()
        adapter = self.bluez.AddAdapter('hci0', 'host')
        self.oximeter('00:11:22:33:44:55', 'Oximeter', self.simulator(*TWO_IDS))
        self.bus.get_object('org.bluez', adapter).Set(
            ADAPTER_IFACE, 'Powered', False, dbus_interface=dbus.PROPERTIES_IFACE)
        self.expect_refusal(ADAPTER_OFF)

    def test_without_a_paired_serial_port_device(self):
        self.start_bluez()
        self.bluez.AddAdapter('hci0', 'host')
        self.bluez.AddDevice('hci0', '00:11:22:33:44:77', 'Phone')
        self.bluez.PairDevice('hci0', '00:11:22:33:44:77', 5898764)
        self.expect_refusal(NO_PAIRED)

    def test_with_the_oximeter_out_of_range(self):
        self.start_bluez()
        self.bluez.AddAdapter('hci0', 'host')
        sim = self.simulator(*TWO_IDS)
        self.bluez.MoveOutOfRange(self.oximeter('00:11:22:33:44:55', 'Oximeter', sim))
        self.expect_refusal('The oximeter Oximeter (00:11:22:33:44:55) did not answer: it is '
                            'switched off, out of range or no longer paired '
                            '(br-connection-page-timeout).')
        self.assertEqual(sim.commands(), [])


class RefusedByThePolicy(BluetoothLinkTest):
    '''A system bus whose policy refuses everybody BlueZ's profile manager.'''

    POLICY = '''<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:tmpdir=/tmp</listen>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
    <deny send_destination="org.bluez" send_interface="org.bluez.ProfileManager1"/>
  </policy>
</busconfig>
'''

    @classmethod
    def start_bus(cls):
        cls.configuration = Path(tempfile.mkdtemp(prefix='nivarel-bus-'))
        (cls.configuration / 'system.conf').write_text(cls.POLICY)
        cls.system_bus_pid, address = cls.start_dbus(cls.configuration / 'system.conf')
        os.environ['DBUS_SYSTEM_BUS_ADDRESS'] = address

    @classmethod
    def tearDownClass(cls):
        super().tearDownClass()
        shutil.rmtree(cls.configuration)

    def test_a_refused_call_is_named_as_such(self):
        self.start_bluez()
        self.bluez.AddAdapter('hci0', 'host')
        sim = self.simulator(*TWO_IDS)
        self.oximeter('00:11:22:33:44:55', 'Oximeter', sim)
        self.expect_refusal(REFUSED)
        self.assertEqual(sim.commands(), [])


if __name__ == '__main__':
    unittest.main(testRunner=unittest.TextTestRunner(stream=sys.stdout, verbosity=2))
