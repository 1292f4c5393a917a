'''Timed command: a download through libBlueToothIO.so, the BlueZ stand-in of the Bluetooth tests
and nivarel-sim at 115 200 baud, on a private system bus.

Reports the wire time of the bytes the simulator sends (bytes / 11 520 a second) over the
measured time, for the whole command and for the transfer after "Connect succeed!".
Run under dbus-run-session: bluetooth_download_bench.py NIVAREL_CLI NIVAREL_SIM TEMPLATE [SAMPLES]
'''

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

import dbus
import dbusmock

BAUD = 115200
GROUPS_PER_FRAME = 512


class Bus(dbusmock.DBusTestCase):
    '''The private system bus and the stand-in, outside a test case.'''


def main():
    cli, sim, template = sys.argv[1:4]
    samples = int(sys.argv[4]) if len(sys.argv) > 4 else 64800
    folder = tempfile.mkdtemp(prefix='nivarel-bt-bench-')
    Bus.start_system_bus()
    stand_in, root = Bus.spawn_server_template(template, {}, stdout=subprocess.DEVNULL)
    simulator = subprocess.Popen([sim, '--type', '2', '--baud', str(BAUD),
                                  '--record', f'1:{samples}'],
                                 stdout=subprocess.PIPE, text=True, start_new_session=True)
    try:
        line = '/dev/' + simulator.stdout.readline().strip()
        bluez = dbus.Interface(root, 'org.bluez.Mock')
        bluez.AddAdapter('hci0', 'host')
        bluez.AddOximeter('hci0', '00:11:22:33:44:55', 'Oximeter', line)

        start = time.monotonic()
        download = subprocess.Popen([cli, 'download', '--bluetooth', '--out', folder],
                                    stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        transfer_start = None
        for message in download.stderr:
            if message.startswith('Connect succeed!'):
                transfer_start = time.monotonic()
        status = download.wait()
        end = time.monotonic()
    finally:
        os.killpg(simulator.pid, signal.SIGTERM)
        simulator.wait()
        stand_in.terminate()
        stand_in.wait()
        Bus.tearDownClass()
        shutil.rmtree(folder)

    frames = (samples + GROUPS_PER_FRAME - 1) // GROUPS_PER_FRAME
    wire_bytes = samples * 8 + frames * 8
    wire = wire_bytes / (BAUD / 10)
    print(f'download of {samples} samples, 1 ID, {frames} frames, {BAUD} baud, over the '
          f'Bluetooth library: exit status {status}')
    print(f'bytes on the wire {wire_bytes}, wire time {wire:.1f} s, measured {end - start:.1f} s')
    print(f'wire time / measured time, whole command: {wire / (end - start):.3f}')
    if transfer_start is not None:
        print(f'wire time / measured time, transfer after "Connect succeed!": '
              f'{wire / (end - transfer_start):.3f} (target at least 0.95)')
    return status


if __name__ == '__main__':
    sys.exit(main())
