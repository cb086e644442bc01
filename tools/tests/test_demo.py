#!/usr/bin/python3
"""Tests of scripts/demo run for real on the programs of a finished build
(LUMO_DEMO_BUILD, set by ctest): the installation is made once and what the
settings tool saved survives the next start, --fresh remakes it, a server whose
port is taken stops the demo with the server's error, and without a display the
demo says how to get one. The programs run on Qt's offscreen platform."""

import datetime
import json
import os
import random
import re
import signal
import socket
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
DEMO = os.path.join(os.path.dirname(os.path.dirname(HERE)), 'scripts', 'demo')
BUILD = os.environ.get('LUMO_DEMO_BUILD', '')
sys.path.insert(0, os.path.dirname(HERE))

from mkinst.walk import last_trading_day  # noqa: E402


def programs_in(folder):
    """Process ids of the programs run from `folder` (by their executable: the
    demo script itself also works from there, and a signal to it would wait for
    the program it is about to start)."""
    found = []
    for pid in os.listdir('/proc'):
        if pid.isdigit():
            try:
                if os.path.dirname(os.readlink('/proc/%s/exe' % pid)) == folder:
                    found.append(int(pid))
            except OSError:
                pass
    return found


def port_free(host, port):
    with socket.socket() as s:
        try:
            s.bind((host, port))
            return True
        except OSError:
            return False


DEMO_PORTS = (6669, 6666, 6668, 9001, 6656)


def free_host():
    """A loopback address of its own, drawn from all of 127.0.0.0/8 so that demos run
    side by side (other suites, other builds) do not meet, on which none of the
    demo's fixed ports is taken."""
    while True:
        host = '127.%d.%d.%d' % (random.randint(64, 250), random.randint(0, 255), random.randint(1, 254))
        if all(port_free(host, port) for port in DEMO_PORTS):
            return host


def children_of(pid):
    """The children of pid, ended but not reaped ones included, with their states."""
    found = []
    for child in os.listdir('/proc'):
        if child.isdigit():
            try:
                with open('/proc/%s/stat' % child) as f:
                    fields = f.read().rsplit(')', 1)[1].split()
            except OSError:
                continue
            if int(fields[1]) == pid:
                found.append((int(child), fields[0]))
    return found


class DemoRunTest(unittest.TestCase):
    """tools/demorun.py on stand-in programs (no display: nothing to log in)."""

    def test_a_program_closed_while_the_demo_runs_is_reaped(self):
        with tempfile.TemporaryDirectory() as scratch:
            bin_folder = os.path.join(scratch, 'bin')
            os.mkdir(bin_folder)
            for name, body in (('lumon', 'exec sleep 120'), ('consign', 'exit 0')):
                path = os.path.join(bin_folder, name)
                with open(path, 'w') as f:
                    f.write('#!/bin/sh\n%s\n' % body)
                os.chmod(path, 0o755)
            env = dict(os.environ, QT_QPA_PLATFORM='offscreen')
            demo = subprocess.Popen(['/usr/bin/python3', os.path.join(os.path.dirname(HERE), 'demorun.py'),
                                     bin_folder, 'lumon', 'consign'], env=env, stdout=subprocess.PIPE,
                                    stderr=subprocess.STDOUT, text=True)
            try:
                deadline = time.time() + 30
                out = ''
                while time.time() < deadline and 'consign started' not in out:
                    out += demo.stdout.readline()
                self.assertIn('consign started', out)
                # consign ends at once; within a few of the demo's turns it is reaped,
                # and lumon is left.
                deadline = time.time() + 10
                while time.time() < deadline and len(children_of(demo.pid)) != 1:
                    time.sleep(0.1)
                self.assertEqual([state for _, state in children_of(demo.pid)], ['S'])
            finally:
                demo.send_signal(signal.SIGTERM)
                demo.communicate(timeout=30)

    def test_a_lumon_that_ends_at_its_start_is_reported_at_once(self):
        with tempfile.TemporaryDirectory() as scratch:
            bin_folder = os.path.join(scratch, 'bin')
            os.mkdir(bin_folder)
            for name, body in (('lumon', 'echo "lumon: could not connect to display"; exit 3'),
                               ('consign', 'exec sleep 120')):
                path = os.path.join(bin_folder, name)
                with open(path, 'w') as f:
                    f.write('#!/bin/sh\n%s\n' % body)
                os.chmod(path, 0o755)
            env = dict(os.environ, QT_QPA_PLATFORM='offscreen')
            demo = subprocess.run(['/usr/bin/python3', os.path.join(os.path.dirname(HERE), 'demorun.py'),
                                   bin_folder, 'lumon', 'consign'], env=env, stdout=subprocess.PIPE,
                                  stderr=subprocess.STDOUT, text=True, timeout=60)
        self.assertEqual(demo.returncode, 1, demo.stdout)
        self.assertIn('lumon ended at its start (exit status 3)', demo.stdout)
        self.assertIn('lumon: could not connect to display', demo.stdout)

    def test_every_script_answers_help_with_its_usage(self):
        scripts = os.path.dirname(DEMO)
        for name in sorted(os.listdir(scripts)):
            with self.subTest(script=name):
                result = subprocess.run([os.path.join(scripts, name), '--help'], capture_output=True,
                                        text=True, timeout=60, cwd=scripts)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(result.stderr, '')
                self.assertGreater(len(result.stdout.splitlines()), 1, result.stdout)
                self.assertNotIn('#', result.stdout.splitlines()[0])

    def test_the_tools_a_reader_runs_by_hand_can_be_run(self):
        tools = os.path.dirname(HERE)
        for name in sorted(os.listdir(tools)):
            path = os.path.join(tools, name)
            if os.path.isfile(path):
                with open(path, 'rb') as f:
                    if f.read(2) == b'#!':
                        self.assertTrue(os.access(path, os.X_OK), name)


@unittest.skipUnless(BUILD and os.access(os.path.join(BUILD, 'toolpick', 'main', 'toolpick'), os.X_OK),
                     'needs LUMO_DEMO_BUILD with the settings tool built')
class DemoTest(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.mkdtemp()
        self.root = os.path.join(self.scratch, 'lumo-demo')
        self.host = free_host()
        self.env = dict(os.environ, LUMO_DEMO_ROOT=self.root, LUMO_DEMO_HOST=self.host,
                        LUMO_DEMO_BUILD=BUILD, QT_QPA_PLATFORM='offscreen')
        self.env.pop('LUMO_DEMO_FRESH', None)

    def start(self, *args, env=None):
        return subprocess.Popen([DEMO] + list(args), env=env or self.env, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, text=True, start_new_session=True)

    def run_until_program(self, *args):
        """Starts the demo, waits for its program, closes it; the demo's output."""
        demo = self.start(*args)
        bin_folder = os.path.join(self.root, 'bin')
        deadline = time.time() + 120
        while time.time() < deadline and demo.poll() is None and not programs_in(bin_folder):
            time.sleep(0.2)
        running = programs_in(bin_folder)
        for pid in running:
            os.kill(pid, signal.SIGTERM)
        out, err = demo.communicate(timeout=60)
        self.assertTrue(running, out + err)
        return out, err

    def settings(self):
        with open(os.path.join(self.root, 'CFG', 'SETTING.INI'), 'rb') as f:
            return f.read()

    def test_the_installation_is_kept_and_fresh_remakes_it(self):
        out, err = self.run_until_program()
        self.assertIn('making the demo installation', out)
        for line in ('data server listening on %s: balance=6669, data=6666, realtime=6668' % self.host,
                     'trade gateway listening on %s: 9001' % self.host,
                     'chat server listening on %s: 6656' % self.host):
            self.assertIn(line, out)
        # The market trades today (the last trading day before on a weekend or a
        # holiday) and the gateway prices its contracts from the data server's
        # published prices.
        trading = last_trading_day(datetime.date.today())
        with open(os.path.join(self.root, 'data', 'realdata.ini'), 'rb') as f:
            self.assertIn(b'DYNDATE02=%d' % trading, f.read())
        with open(os.path.join(self.root, 'prices.json'), encoding='utf-8') as f:
            self.assertIn('010012', json.load(f)['qh'])
        made = self.settings()
        # A colour saved in the settings tool.
        saved = re.sub(rb'(\[Color0\]\r\n(?:[^\[]*?\r\n)?)Color01=\d+\r\n', rb'\1Color01=255\r\n', made, count=1)
        self.assertNotEqual(saved, made)
        with open(os.path.join(self.root, 'CFG', 'SETTING.INI'), 'wb') as f:
            f.write(saved)
        for port in DEMO_PORTS:
            self.assertTrue(port_free(self.host, port), port)  # the servers stopped with the demo

        out, err = self.run_until_program()
        self.assertIn('keeping the demo installation', out)
        # The kept installation's market is brought to today and the time of day;
        # the data server's clock follows the time of day.
        self.assertIn('bringing its market to %s' % trading, out)
        with open(os.path.join(self.root, 'data', 'realdata.ini'), 'rb') as f:
            self.assertIn(b'DYNDATE02=%d' % trading, f.read())
        self.assertEqual(self.settings(), saved)

        out, err = self.run_until_program('--fresh')
        self.assertIn('making the demo installation', out)
        self.assertEqual(self.settings(), made)

    def test_the_settings_tool_beside_a_running_demo_leaves_it_as_it_is(self):
        demo = self.start()
        bin_folder = os.path.join(self.root, 'bin')
        try:
            deadline = time.time() + 120
            while time.time() < deadline and demo.poll() is None and len(programs_in(bin_folder)) < 2:
                time.sleep(0.2)
            if len(programs_in(bin_folder)) < 2:
                demo.kill()
                self.fail('the demo did not start its programs: %s' % (demo.communicate(timeout=60),))
            # What a 买进 has left: the order client's settings in client mode and
            # their copy in the Windows folder.
            consign_ini = os.path.join(bin_folder, 'consign.ini')
            with open(consign_ini, 'ab') as f:
                f.write(b'[Config]\r\nUseCmdLine=1\r\n')
            with open(os.path.join(self.root, 'windows', 'consign.ini'), 'wb') as f:
                f.write(b'[Config]\r\n')

            def state():
                with open(consign_ini, 'rb') as f:
                    return f.read(), sorted(os.listdir(os.path.join(self.root, 'windows')))
            before = state()

            tool = self.start('toolpick')
            deadline = time.time() + 120
            while time.time() < deadline and tool.poll() is None:
                try:
                    if os.readlink('/proc/%d/exe' % tool.pid) == os.path.join(bin_folder, 'toolpick'):
                        break
                except OSError:
                    pass
                time.sleep(0.2)
            running = tool.poll() is None
            tool.terminate()
            out, err = tool.communicate(timeout=60)
            self.assertTrue(running, out + err)
            self.assertEqual(state(), before)

            again = self.start()
            out, err = again.communicate(timeout=120)
            self.assertEqual(again.returncode, 1, out + err)
            self.assertIn('a demo is running on %s' % self.root, err)
            self.assertNotIn('installing', out)
            self.assertEqual(state(), before)
            self.assertIsNone(demo.poll())
        finally:
            for pid in programs_in(bin_folder):
                os.kill(pid, signal.SIGTERM)
            demo.communicate(timeout=60)

    def test_a_taken_port_stops_the_demo_with_the_servers_error(self):
        with socket.socket() as taken:
            taken.bind((self.host, 6656))
            taken.listen()
            demo = self.start()
            out, err = demo.communicate(timeout=120)
        self.assertEqual(demo.returncode, 1)
        self.assertIn('the chat server did not start on %s port 6656' % self.host, err)
        self.assertIn('Address already in use', err)
        self.assertNotIn('chat server listening', out)
        self.assertNotIn('starting toolpick', out)
        for port in (6669, 6666, 6668, 9001):
            self.assertTrue(port_free(self.host, port), port)

    def test_without_balancing_a_second_demo_needs_only_other_ports(self):
        """LUMO_DEMO_BALANCE_PORT=0: the installation logs in at the data port and the
        data server's balancing listener takes any port, so 6669 taken by another
        demo on the same address stops nothing; a port other than 6669 or 0 is
        refused at once, as lumon asks for balancing at 6669 only."""
        env = dict(self.env, LUMO_DEMO_BALANCE_PORT='7000')
        demo = self.start(env=env)
        out, err = demo.communicate(timeout=60)
        self.assertEqual(demo.returncode, 1)
        self.assertIn('LUMO_DEMO_BALANCE_PORT is 6669 or 0, not 7000', err)
        self.assertFalse(os.path.exists(self.root))

        self.env['LUMO_DEMO_BALANCE_PORT'] = '0'
        with socket.socket() as taken:
            taken.bind((self.host, 6669))
            taken.listen()
            out, err = self.run_until_program()
        self.assertRegex(out, r'data server listening on %s: balance=\d+, data=6666, realtime=6668'
                         % re.escape(self.host))
        self.assertNotIn('balance=6669', out)
        with open(os.path.join(self.root, 'bin', 'server.ini'), 'rb') as f:
            self.assertIn(b'NoJH=1', f.read())
        # The kept installation stays without balancing; asking for it needs --fresh.
        self.env['LUMO_DEMO_BALANCE_PORT'] = '6669'
        demo = self.start()
        out, err = demo.communicate(timeout=120)
        self.assertEqual(demo.returncode, 1, out + err)
        self.assertIn('ports balancing 0, data 6666', err)

    def test_without_a_display_it_says_how_to_get_one(self):
        env = {k: v for k, v in self.env.items() if k not in ('DISPLAY', 'WAYLAND_DISPLAY', 'QT_QPA_PLATFORM')}
        demo = self.start(env=env)
        out, err = demo.communicate(timeout=60)
        self.assertNotEqual(demo.returncode, 0)
        self.assertIn('the programs need a display', err)
        self.assertIn('xvfb-run -a scripts/demo', err)
        self.assertFalse(os.path.exists(self.root))

    def tearDown(self):
        subprocess.run(['rm', '-rf', self.scratch], check=False)


if __name__ == '__main__':
    unittest.main()
