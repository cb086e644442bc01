#!/usr/bin/python3
"""End-to-end tests of the order road: 买进 in lumon fills consign's order page, an
order sent there reaches the trade gateway and its answer the order list; the
order requests that a second consign hands to the running one, and what becomes
of those the running copy cannot take; what the order client saves at its close
and finds at its next start, its show and hide key, and a second start over a
running copy."""

import os
import signal
import subprocess
import sys
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from user import CUSTOMER, ORDER_LINE, WIZARD, EndToEndTest, OrderClient, OrderSheet, settled, stacked_over  # noqa: E402
from world import TIMEOUT, TOOLS, alive, command_line, control, wait_until  # noqa: E402
import demorun  # noqa: E402  (tools/, on the path through world)
import procs  # noqa: E402

# Fuel oil (the bridge's product code 0102), a contract of 10 units at a few
# thousand: the customer's funds open 9 lots, more than the gateway's quote deals
# at once, so that the order stays in the order list whatever the price.
FUEL_CODE = '010201'
FUEL_LOTS = 9
SHEET_KEY = 'HKEY_CURRENT_USER\\TesselConsign50'
PROGRAM_NAME = '岫云期货委托 5.0.5.3'
BUY, OPEN = 0x01, 0x02


def order_fields(body):
    """The fields of an order record as the gateway got it (code 52)."""
    def text(offset, width):
        return body[offset:offset + width].split(b'\0', 1)[0].decode('gbk')
    return dict(customer=text(10, 10), contract=text(20, 10),
                volume=int.from_bytes(body[40:44], 'big', signed=True), price=text(44, 8), flags=body[75],
                trade_code=text(76, 10))


def unread_by(port):
    """Whether a connection to the loopback port `port` holds bytes its listener
    has not read (a request sent to a stopped server)."""
    for table in ('/proc/net/tcp', '/proc/net/tcp6'):
        try:
            with open(table) as f:
                rows = f.read().splitlines()[1:]
        except OSError:
            continue
        for row in rows:
            fields = row.split()
            if int(fields[1].rsplit(':', 1)[1], 16) == port and int(fields[4].split(':')[1], 16) > 0:
                return True
    return False


# What the order client's caption gains once the gateway has answered.
CONNECTED = '[网关IP：127.0.0.1]'
# The trade-code query of a contract confirmed for a customer.
CLIENT_MODE_CODE = 85
# What a connection carries before its login: the hellos and the pings.
BEFORE_LOGIN = {0, 127, 128, 255}


def requests_before_login(entries):
    """The requests (connection, code) that reached the gateway on a connection
    before that connection's login."""
    logged_in, early = set(), []
    for e in entries:
        if e.get('dir') != 'in':
            continue
        if e.get('code') == 50:
            logged_in.add(e['conn'])
        elif e['conn'] not in logged_in and e.get('code') not in BEFORE_LOGIN:
            early.append((e['conn'], e.get('code')))
    return early


class ConnectionWatch:
    """Counts, every few milliseconds, the connections the process `pid` holds
    to the loopback port `port`; `most` is the largest count seen."""

    def __init__(self, pid, port):
        self.pid, self.port, self.most = pid, port, 0
        # Every connection seen, by its local address.
        self.seen = set()
        self._stop = threading.Event()
        self._thread = threading.Thread(target=self._run, daemon=True)
        self._thread.start()

    def _inodes(self):
        inodes = set()
        try:
            for fd in os.listdir('/proc/%d/fd' % self.pid):
                try:
                    link = os.readlink('/proc/%d/fd/%s' % (self.pid, fd))
                except OSError:
                    continue
                if link.startswith('socket:['):
                    inodes.add(link[8:-1])
        except OSError:
            pass
        return inodes

    def count(self):
        inodes = self._inodes()
        n = 0
        with open('/proc/net/tcp') as f:
            for row in f.read().splitlines()[1:]:
                fields = row.split()
                # Established or being made, towards the port.
                if int(fields[2].rsplit(':', 1)[1], 16) == self.port and fields[3] in ('01', '02') \
                        and fields[9] in inodes:
                    n += 1
                    self.seen.add(fields[1])
        return n

    def _run(self):
        while not self._stop.wait(0.02):
            self.most = max(self.most, self.count())

    def stop(self):
        self._stop.set()
        self._thread.join()


class OrdersTest(EndToEndTest):
    # The orders these journeys send must rest at the gateway, listed on the
    # order page and the orders page: its own prices, above the ask that 买进
    # hands over, leave them unfilled.
    GATEWAY_FOLLOWS_MARKET = False

    def start_order_client(self, world, lumon):
        """买进, the customer's login; the order client's process, the request on its
        command line and its sheet."""
        d = world.driver
        before = set(world.programs('consign'))
        lumon.buy()
        pid = wait_until(lambda: sorted(set(world.programs('consign')) - before),
                         message='买进 started no order client')[0]
        OrderClient.log_in(d, pid=pid)
        match = ORDER_LINE.fullmatch(command_line(pid)[1].decode())
        self.assertIsNotNone(match, command_line(pid))
        sheet = d.wait_window('王五', pid=pid, timeout=TIMEOUT, exact=False)
        return pid, match.groups(), sheet

    def test_buy_fills_the_order_page_and_the_order_sent_there_reaches_the_gateway_and_the_list(self):
        world, lumon = self.order_world(FUEL_CODE)
        d = world.driver
        consign, (contract, price, _), window = self.start_order_client(world, lumon)
        sheet = OrderSheet(d, window)
        # Every input shows a text (the contract, 买入, the price ...) but the volume.
        empty = wait_until(lambda: (lambda rows: rows if len(rows) == 1 else None)(sheet.empty_rows()),
                           message='the order page is not filled but for its volume: %r' % (sheet.rows(),))
        listed = len(sheet.order_list_lines())
        d.save_png(os.path.join(world.dir, 'order-page.png'), window)

        sheet.click_row(empty[0])
        d.type_text(str(FUEL_LOTS))
        wait_until(lambda: not sheet.empty_rows(), message='the volume typed does not show')
        sheet.send()
        sent = world.gateway.log.wait_for(lambda e: e.get('dir') == 'in' and e.get('code') == 52,
                                          what='the order (code 52)')
        self.assertEqual(len(sent), 1)
        order = order_fields(bytes.fromhex(sent[0]['body']))
        self.assertEqual((order['customer'], order['contract'], order['volume'], order['price']),
                         (CUSTOMER[0], contract, FUEL_LOTS, price))
        self.assertEqual(order['flags'] & (BUY | OPEN), BUY | OPEN)  # 买入, 开仓
        answer = world.gateway.log.wait_for(lambda e: e.get('dir') == 'out' and e.get('code') == 180,
                                            what='the order answer (code 180)')[0]
        self.assertEqual((answer['status'], answer['message']), (0, ''))
        # The answer shows as a row of the order list.
        wait_until(lambda: len(sheet.order_list_lines()) > listed,
                   message='the order list does not show the order')
        d.save_png(os.path.join(world.dir, 'order-sent.png'), window)
        self.assertTrue(alive(consign))

    def test_a_customer_typed_at_once_after_a_hand_over_goes_into_the_field_clicked(self):
        # The trader's sheet runs, started by itself as the demo starts it; 买进
        # hands a contract over and brings the sheet forward; at once a click into
        # 客户 and the customer typed: every key goes into that field, and the
        # order sent goes out for that customer.
        world, lumon = self.order_world(FUEL_CODE)
        d = world.driver
        consign = world.start('consign').pid
        self.assertIsNotNone(demorun.log_in_consign(d, consign), 'consign showed no login dialog')
        window = d.wait_window('交易员', pid=consign, timeout=TIMEOUT, exact=False)
        sheet = OrderSheet(d, window)
        wait_until(lambda: len(sheet.rows()) == 9, message='the order page is not shown')
        d.activate(lumon.frame)
        wait_until(lambda: d.windows()[-1].id != window.id, message='the terminal does not come over the sheet')
        lumon.buy()
        wait_until(lambda: d.windows()[-1].id == window.id, message='买进 did not bring the sheet forward')
        # The price handed over shows (the contract beside 合约 is selected, light
        # on dark); 客户 is empty.
        rows = wait_until(lambda: (lambda r: r if len(r) == 9 and r[5][1] and not r[0][1] else None)(sheet.rows()),
                          message='the hand-over did not fill the price: %r' % (sheet.rows(),))
        sheet.click_row(rows[0][0])
        d.type_text('10000002')
        wait_until(lambda: sheet.rows()[0][1], message='the customer typed does not show in 客户')
        # The contract confirmed again for that customer (his trade codes), as
        # the trader passes through 合约; then a click into 数量, the second row
        # of the order sequence, which keeps the keyboard too.
        sheet.click_row(rows[1][0])
        sheet.click_row(rows[4][0])
        d.type_text('1')
        wait_until(lambda: sheet.rows()[4][1], message='the volume typed does not show')
        d.save_png(os.path.join(world.dir, 'customer-after-hand-over.png'), window)
        sheet.send()
        sent = world.gateway.log.wait_for(lambda e: e.get('dir') == 'in' and e.get('code') == 52,
                                          what='the order (code 52)')
        self.assertEqual(order_fields(bytes.fromhex(sent[-1]['body']))['customer'], '10000002')
        self.assertTrue(alive(consign))

    def test_buy_beside_windows_that_never_answer_keeps_the_terminal_answering(self):
        world, lumon = self.order_world(FUEL_CODE)
        folder = os.path.join(world.runtime, 'lumo')
        # A process with ten windows that takes every request and answers none.
        silent = subprocess.Popen([sys.executable, os.path.join(TOOLS, 'silentpeer.py'), folder, '10', '2147090000'],
                                  stdout=subprocess.PIPE, env=world.env)
        self.addCleanup(lambda: (silent.terminate(), silent.wait(TIMEOUT), silent.stdout.close()))
        self.assertEqual(silent.stdout.readline().strip(), b'ready')
        d = world.driver
        lumon.dismiss_wizard()
        wait_until(lambda: not d.find_window(WIZARD, pid=lumon.pid), message='the wizard stayed')

        before = set(world.programs('consign'))
        lumon.buy()
        wait_until(lambda: set(world.programs('consign')) - before, message='买进 started no order client')
        # Typing into the frame calls up its keyboard wizard at once. Asking each
        # of the ten windows in turn whether it exists, the frame stood still for
        # half a minute after starting the order client (the bound is that
        # stall's, not a speed: a loaded machine is slow to show the wizard).
        d.activate(lumon.frame)
        d.type_text('6')
        self.assertIsNotNone(d.find_window(WIZARD, pid=lumon.pid, timeout=20),
                             'the frame did not answer the keyboard while 买进 looked for the order client')
        d.save_png(os.path.join(world.dir, 'buy-beside-silent-windows.png'), lumon.frame)

    def test_a_request_the_running_copy_cannot_take_is_not_lost_silently(self):
        world, lumon = self.order_world()
        d = world.driver
        first, _, window = self.start_order_client(world, lumon)
        # The sheet's title gains the gateway's address once the gateway has answered.
        self.assertEqual(int(world.registry_value(SHEET_KEY, 'hMainWnd')),
                         world.handle_of(first, window.caption, prefix=True))

        # Killed, the first copy leaves its window's handle behind in the registry.
        # A new copy is started; while it is logging in, another 买进 finds that
        # stale handle: the request is refused with a word.
        os.kill(first, signal.SIGKILL)
        world.wait_ended(first, what='the killed order client')
        lumon.buy()
        second = world.wait_program('consign')
        d.wait_window('登录', pid=second, timeout=TIMEOUT)
        lumon.buy()
        box = d.wait_window(PROGRAM_NAME, timeout=TIMEOUT)
        relay = box.pid
        self.assertNotIn(relay, (first, second))
        d.save_png(os.path.join(world.dir, 'relay-refused.png'), box)
        d.activate(box)
        d.key('Return')
        world.wait_ended(relay, what='the copy that could not hand over its request')
        self.assertEqual(world.programs('consign'), [second])

        # The copy logs in; its sheet announces itself to lumon, which keeps it. A
        # request that cannot reach the sheet (its handle lost from the registry)
        # is refused with a word, and lumon still brings the sheet forward.
        OrderClient.log_in(d, pid=second)
        window = d.wait_window('王五', pid=second, timeout=TIMEOUT, exact=False)
        wait_until(lambda: world.registry_value(SHEET_KEY, 'hMainWnd') == str(world.handle_of(second, window.caption, prefix=True)),
                   message='the sheet did not write its handle')
        world.set_registry_value(SHEET_KEY, 'hMainWnd', 'dword:0')

        d.activate(lumon.frame)
        wait_until(lambda: stacked_over(d, window, lumon.frame) is False,
                   message='the frame does not come over the sheet')
        lumon.buy()
        box = d.wait_window(PROGRAM_NAME, timeout=TIMEOUT)
        self.assertNotIn(box.pid, (first, second))
        wait_until(lambda: stacked_over(d, window, lumon.frame), message='lumon did not bring the sheet forward')
        d.activate(box)
        d.key('Return')
        world.wait_ended(box.pid, what='the copy that could not hand over its request')
        self.assertEqual(world.programs('consign'), [second])

    def test_the_sheet_stays_where_it_is_through_ten_hand_overs(self):
        # Each 买进 with the sheet open starts a copy that hands the request to the
        # sheet and ends; the sheet fills its order page and comes to the front,
        # under the window manager, without moving.
        world, lumon = self.order_world()
        d = world.driver
        consign, _, _ = self.start_order_client(world, lumon)

        def sheet():
            return d.find_window('王五', pid=consign, exact=False)

        def sheet_over_terminal():
            return stacked_over(d, sheet(), lumon.frame)

        first = wait_until(sheet).rect
        for count in range(1, 11):
            d.activate(lumon.frame)
            wait_until(lambda: sheet_over_terminal() is False, message='the terminal does not come over the sheet')
            lumon.buy()
            wait_until(sheet_over_terminal, message='hand-over %d did not bring the sheet forward' % count)
            wait_until(lambda: world.programs('consign') == [consign],
                       message='the copy of hand-over %d did not end' % count)
            self.assertEqual(wait_until(sheet).rect, first, 'the sheet moved at hand-over %d' % count)
        d.save_png(os.path.join(world.dir, 'after-hand-overs.png'))
        self.assertTrue(alive(consign))

    def test_the_order_client_closes_after_the_terminal_died(self):
        # lumon killed under a running consign: its withdrawal (4026) goes to a
        # window that is gone; consign closes all the same, without a hang.
        world, lumon = self.order_world()
        d = world.driver
        consign, _, window = self.start_order_client(world, lumon)
        lumon.proc.kill()
        lumon.proc.wait(TIMEOUT)
        self.assertTrue(alive(consign))
        d.close_window(window)
        box = d.wait_window('确认', pid=consign, timeout=TIMEOUT)
        d.activate(box)
        d.key('Return')
        world.wait_ended(consign, what='consign closed after lumon died')

    # -- the order client's own sheet ------------------------------------------

    @staticmethod
    def pre_order_listed(d, window):
        """Whether 7预埋单's list shows a first row (under its heading)."""
        x, y, w, _ = d.window_rect(window)
        return bool(d.ink_lines((x + 12, y + 101, w - 120, 16)))

    def close_order_client(self, world, pid, window):
        """The close box, "确定要关闭吗?" answered with its default 是."""
        world.driver.close_window(window)
        self.confirm_close(world, pid, 'the order client closed')

    @staticmethod
    def confirm_close(world, pid, what):
        """"确定要关闭吗?" answered with its default 是, and the order client gone."""
        d = world.driver
        box = d.wait_window('确认', pid=pid, timeout=TIMEOUT)
        d.activate(box)
        d.key('Return')
        world.wait_ended(pid, what=what)

    def test_a_pre_order_stored_after_buy_is_there_at_each_next_start_and_the_sheet_where_it_was_left(self):
        world, lumon = self.order_world()
        d = world.driver
        windows_copy = os.path.join(world.env['LUMO_WINDIR'], 'consign.ini')
        # A customer's order client, started by itself before any 买进 on this
        # desktop: it works with bin/consign.ini, and the Windows folder holds no copy.
        with open(os.path.join(world.bin, 'consign.ini'), 'ab') as f:
            f.write(b'[Config]\r\nClient Mode=1\r\n')
        first = world.start('consign').pid
        OrderClient.log_in(d, pid=first)
        window = d.wait_window('王五', pid=first, timeout=TIMEOUT, exact=False)
        self.assertFalse(os.path.exists(windows_copy))

        # 买进 copies the settings into the Windows folder; the copy it starts
        # hands the request to the running sheet, which fills its order page (the
        # price shows), and ends.
        lumon.buy()
        sheet = OrderSheet(d, window)
        rows = wait_until(lambda: (lambda r: r if len(r) == 9 and r[5][1] else None)(sheet.rows()),
                          message='the hand-over did not fill the order page')
        wait_until(lambda: world.programs('consign') == [first], message='the copy of 买进 did not end')
        self.assertTrue(os.path.exists(windows_copy))
        # 预埋委托, the right one of the buttons under the inputs; 7预埋单 lists it.
        x, _, w, _ = d.window_rect(window)
        d.activate(window)
        d.click(x + w - 50, (rows[8][0][0] + rows[8][0][1]) // 2)
        d.key('alt+7')
        wait_until(lambda: self.pre_order_listed(d, window), message='7预埋单 does not list the pre-order')
        # Moved, as the user drags it; on a loaded machine the window manager may
        # take a while.
        left = (380, 260, w, window.height)
        d.place(window, *left)
        wait_until(lambda: d.window_rect(window) == left, message='the sheet did not move to %r' % (left,))
        self.close_order_client(world, first, window)

        # Started again by itself, then by 买进: each time the pre-order is on
        # 7预埋单 and the sheet is where it was left.
        for how in ('itself', 'buy'):
            before = set(world.programs('consign'))
            if how == 'itself':
                world.start('consign')
            else:
                lumon.buy()
            pid = wait_until(lambda: sorted(set(world.programs('consign')) - before),
                             message='no order client started (%s)' % how)[0]
            OrderClient.log_in(d, pid=pid)
            window = d.wait_window('王五', pid=pid, timeout=TIMEOUT, exact=False)
            self.assertEqual(wait_until(lambda: d.window_rect(window)), left, how)
            d.activate(window)
            d.key('alt+7')
            wait_until(lambda: self.pre_order_listed(d, window),
                       message='7预埋单 is empty at the start by %s' % how)
            d.save_png(os.path.join(world.dir, 'pre-order-%s.png' % how), window)
            self.close_order_client(world, pid, window)

    @staticmethod
    def pre_orders_listed(d, window):
        """The rows 7预埋单's list shows under its heading: bands of text or of the
        current row's navy on its white ground (the grid's lines are light)."""
        x, y, w, _ = d.window_rect(window)
        gw, gh, rgb = d.grab((x + 12, y + 101, w - 120, 150))
        inked = [any(sum(rgb[3 * (r * gw + c):3 * (r * gw + c) + 3]) < 400 for c in range(gw)) for r in range(gh)]
        return sum(1 for r in range(gh) if inked[r] and (r == 0 or not inked[r - 1]))

    def test_a_customers_session_keeps_the_traders_stored_pre_orders(self):
        world, lumon = self.order_world()
        d = world.driver
        copies = [os.path.join(world.bin, 'consign.ini'), os.path.join(world.env['LUMO_WINDIR'], 'consign.ini')]
        # The trader, in an order client started by itself, stores two pre-orders
        # (预埋委托, the right one of the buttons under the inputs) and closes.
        _, consign, window, sheet, rows = self.trader_sheet(world)
        x, _, w, _ = d.window_rect(window)
        for keys in ('10000001\nru2601\n1\n1\n15300\n1\n1\n', '10000002\nm2601\n3\n2\n3500\n1\n1\n'):
            sheet.click_row(rows[0][0])
            d.key('End', 'shift+Home')
            d.type_quickly(keys)
            wait_until(lambda: not sheet.empty_rows(), message='the pre-order was not typed whole')
            d.activate(window)
            d.click(x + w - 50, (rows[8][0][0] + rows[8][0][1]) // 2)
        d.key('alt+7')
        wait_until(lambda: self.pre_orders_listed(d, window) == 2, message='7预埋单 does not list the two pre-orders')
        self.close_order_client(world, consign, window)

        # 买进 starts the order client for customer 10000002 (李四): his
        # 7预埋单 is empty; he stores the order 买进 filled in, and closes.
        before = set(world.programs('consign'))
        lumon.buy()
        pid = wait_until(lambda: sorted(set(world.programs('consign')) - before),
                         message='买进 started no order client')[0]
        OrderClient.log_in(d, customer=('10000002', '222222'), pid=pid)
        # His statement of the last day comes first: 确认, its default button.
        box = d.wait_window('结帐单确认', pid=pid, timeout=TIMEOUT)
        d.activate(box)
        d.key('Return')
        window = d.wait_window('李四', pid=pid, timeout=TIMEOUT, exact=False)
        sheet = OrderSheet(d, window)
        rows = wait_until(lambda: (lambda r: r if len(r) == 9 and r[5][1] else None)(sheet.rows()),
                          message='买进 did not fill the order page')
        d.activate(window)
        d.key('alt+7')
        settled(lambda: d.grab(d.window_rect(window)))
        self.assertEqual(self.pre_orders_listed(d, window), 0, "the customer's 7预埋单 lists the trader's pre-orders")
        d.key('alt+1')
        x, _, w, _ = d.window_rect(window)
        d.click(x + w - 50, (rows[8][0][0] + rows[8][0][1]) // 2)
        d.key('alt+7')
        wait_until(lambda: self.pre_orders_listed(d, window) == 1, message="7预埋单 does not list the customer's one")
        self.close_order_client(world, pid, window)

        # The trader again, by itself (the dialog remembers the customer's name):
        # his two pre-orders are there, and both copies of the settings keep
        # each user's list.
        consign = world.start('consign').pid
        OrderClient.log_in(d, customer=('8001', demorun.TRADER_PASSWORD), pid=consign)
        window = d.wait_window('交易员', pid=consign, timeout=TIMEOUT, exact=False)
        d.activate(window)
        d.key('alt+7')
        wait_until(lambda: self.pre_orders_listed(d, window) == 2,
                   message="the customer's session took the trader's pre-orders")
        d.save_png(os.path.join(world.dir, 'trader-pre-orders.png'), window)
        self.close_order_client(world, consign, window)
        for path in copies:
            with open(path, 'rb') as f:
                text = f.read().decode('gbk')
            for user, count in (('8001', 2), ('10000002', 1)):
                self.assertRegex(text, r'\[Pre Order of %s\]\r\n(?:[^[]*\r\n)?Count=%d\r\n' % (user, count), path)

    def test_the_hot_key_hides_the_sheet_and_brings_it_back_taking_keys_with_and_without_a_window_manager(self):
        for managed in (True, False):
            with self.subTest(managed=managed):
                world = self.make_world()
                d = world.driver
                if not managed:
                    procs.stop(world.wm)
                    world.wm_out.close()
                    world.wm = None
                    wait_until(lambda: not d.window_manager(), message='the window manager did not end')
                pid = world.start('consign').pid
                demorun.log_in_consign(d, pid)
                window = d.wait_window('交易员', pid=pid, timeout=TIMEOUT, exact=False)
                place = window.rect
                for press in range(2):
                    d.activate(window)
                    wait_until(lambda: d.has_focus(window), message='the sheet did not take the keyboard')
                    d.key('F12')
                    self.assertTrue(d.wait_gone(window, TIMEOUT), 'F12 left the sheet on the screen')
                    d.key('F12')
                    window = wait_until(lambda: d.find_window('交易员', pid=pid, exact=False),
                                        message='the second F12 did not bring the sheet back')
                    wait_until(lambda: d.window_rect(window) == place,
                               message='the sheet came back elsewhere than %r' % (place,))
                    wait_until(lambda: d.has_focus(window), message='the sheet shown again does not take the keys')
                d.save_png(os.path.join(world.dir, 'f12-f12.png'))
                # Its keys reach it: Esc asks whether to close.
                d.key('Escape')
                self.confirm_close(world, pid, 'the order client closed with Esc')

    def test_f12_over_the_terminal_and_a_second_start_bring_the_order_client_forward(self):
        world, lumon = self.logged_in()
        d = world.driver
        pid = world.start('consign').pid
        demorun.log_in_consign(d, pid)
        window = d.wait_window('交易员', pid=pid, timeout=TIMEOUT, exact=False)

        def in_front():
            shown = d.find_window('交易员', pid=pid, exact=False)
            return stacked_over(d, shown, lumon.frame) and d.has_focus(shown)

        # F12 over the terminal's quote list: the order client comes forward and
        # takes the keys; F12 there hides it.
        d.activate(lumon.frame)
        wait_until(lambda: d.has_focus(lumon.frame) and not in_front(), message='the terminal is not in front')
        d.key('F12')
        wait_until(in_front, message='F12 over the terminal did not bring the order client forward')
        d.key('F12')
        self.assertTrue(d.wait_gone(window, TIMEOUT), 'F12 in the order client did not hide it')

        # 网上交易 → 期货交易 starts a second copy: it says that one copy runs, and
        # the running one comes forward, hidden by F12 or minimised.
        def second_start():
            before = set(world.programs('consign'))
            lumon.menu_command(-3, ['Down', 'Return'])
            second = wait_until(lambda: sorted(set(world.programs('consign')) - before),
                                message='期货交易 started no order client')[0]
            box = wait_until(lambda: [w for w in d.windows() if w.pid == second],
                             message='the second copy said nothing')[-1]
            d.save_png(os.path.join(world.dir, 'one-copy-runs.png'))
            d.activate(box)
            d.key('Return')
            world.wait_ended(second, what='the second copy')
            wait_until(in_front, message='the second start did not bring the running order client forward')

        second_start()
        shown = d.find_window('交易员', pid=pid, exact=False)
        d._ask_window_manager(shown.id, 'WM_CHANGE_STATE', 3)  # iconic, as the title bar's button asks
        self.assertTrue(d.wait_gone(shown, TIMEOUT), 'the sheet was not minimised')
        second_start()
        self.assertEqual(world.programs('consign'), [pid])

    def trader_sheet(self, world=None):
        """A world (a new one unless given) whose consign, started by itself, is
        logged in as the trader: the world, consign's process, its window, the
        sheet and the order page's rows."""
        world = world or self.make_world()
        d = world.driver
        consign = world.start('consign').pid
        self.assertIsNotNone(demorun.log_in_consign(d, consign), 'consign showed no login dialog')
        window = d.wait_window('交易员', pid=consign, timeout=TIMEOUT, exact=False)
        sheet = OrderSheet(d, window)
        rows = wait_until(lambda: (lambda r: r if len(r) == 9 else None)(sheet.rows()),
                          message='the order page is not shown')
        return world, consign, window, sheet, rows

    @staticmethod
    def orders_at_gateway(world, count, what):
        """The orders (code 52) the gateway got, once there are `count` of them."""
        def orders_in():
            found = world.gateway.log.find(lambda e: e.get('dir') == 'in' and e.get('code') == 52)
            return found if len(found) >= count else None
        return wait_until(orders_in, message='%s did not reach the gateway (code 52)' % what)

    def test_a_batch_order_goes_out_from_the_first_page_as_the_first_order_after_the_login(self):
        # The trader's first order after the login, to 客户 * (his batch group:
        # 10000001 and 10000002), without 8批量设置 ever shown: it goes out to
        # each customer of the group, as the groups are asked for at the login.
        world, consign, window, sheet, rows = self.trader_sheet()
        d = world.driver
        sheet.click_row(rows[0][0])
        d.key('End', 'shift+Home')
        d.type_text('*')
        d.type_quickly('\nru2601\n1\n3\n15300\n1\n1\n\n')

        sent = self.orders_at_gateway(world, 2, 'the batch order (你没有设置批量下单！?)')
        d.save_png(os.path.join(world.dir, 'batch-order.png'), window)
        orders = sorted((o['customer'], o['contract'], o['price']) for o in
                        (order_fields(bytes.fromhex(e['body'])) for e in sent))
        self.assertEqual(orders, [('10000001', 'ru2601', '15300'), ('10000002', 'ru2601', '15300')])
        self.assertIsNone(d.find_window(PROGRAM_NAME, pid=consign), 'a box stands over the sheet')

    def test_keys_typed_while_the_gateway_is_waited_for_make_the_order_as_typed(self):
        self.order_typed_during_a_wait(timed_out=False)

    def test_keys_typed_into_a_wait_that_times_out_go_on_after_the_notice(self):
        self.order_typed_during_a_wait(timed_out=True)

    def order_typed_during_a_wait(self, timed_out):
        # The trader's sheet with another customer's contract confirmed (his trade
        # code in the box). The gateway stands still; a click into 客户 and a whole
        # order typed at once: confirming the contract waits for the gateway, with
        # the keys after it still to come. The gateway goes on while consign waits,
        # or after the wait has given up and said so. Every key goes where it was
        # typed for, and the order that reaches the gateway is the one typed, with
        # the new customer's trade code.
        world, consign, window, sheet, rows = self.trader_sheet()
        d = world.driver
        # This display's clipboard and selection are empty, as nothing has owned
        # them: pasting into 客户 (Ctrl+V, Shift+Insert, the middle button) puts
        # nothing there and keeps the sheet alive.
        self.assertIsNone(d.clipboard_text(timeout=2))
        sheet.click_row(rows[0][0])
        d.key('ctrl+v', 'shift+Insert')
        x, _, w, _ = d.window_rect(window)
        d.click(x + w + OrderSheet.INPUTS[0] + OrderSheet.INPUTS[1] // 2, (rows[0][0][0] + rows[0][0][1]) // 2,
                button=2)
        self.assertTrue(alive(consign), 'a paste with nothing to paste ended consign')

        # 10000001 and a contract: his trade code stands in the box (it would not
        # for a customer the pastes had added to).
        d.type_quickly('10000001\nru2601\n')
        wait_until(lambda: sheet.rows()[2][1], message="10000001's trade code does not show")

        port = int(world.gateway.ports[0])
        world.gateway.pause()
        try:
            sheet.click_row(rows[0][0])
            d.key('End', 'shift+Home')
            # The order sequence: 买卖, 数量, 价格, 开平, 投保, then 发出委托.
            d.type_quickly('10000003\nru2601\n1\n1\n15300\n1\n1\n\n')
            wait_until(lambda: unread_by(port), message='consign asked the stopped gateway nothing')
            # A second order, another customer's, typed a moment later while the
            # wait still runs: 卖出 (3) 2 lots of m2601 at 3500, 开仓.
            time.sleep(2)
            d.type_quickly('10000002\nm2601\n3\n2\n3500\n1\n1\n\n')
            if timed_out:
                box = d.wait_window(PROGRAM_NAME, pid=consign, timeout=TIMEOUT)
        finally:
            world.gateway.resume()
        if timed_out:
            d.save_png(os.path.join(world.dir, 'wait-timed-out.png'))
            d.activate(box)
            d.key('Return')
            self.assertTrue(d.wait_gone(box, TIMEOUT), 'the time-out notice stayed')
        sent = self.orders_at_gateway(world, 2, 'the two orders typed')
        d.save_png(os.path.join(world.dir, 'order-typed-during-the-wait.png'), window)
        self.assertEqual(len(sent), 2)
        orders = [order_fields(bytes.fromhex(e['body'])) for e in sent]
        self.assertEqual([(o['customer'], o['trade_code'], o['contract'], o['volume'], o['price'],
                           o['flags'] & (BUY | OPEN)) for o in orders],
                         [('10000003', '81000003', 'ru2601', 1, '15300', BUY | OPEN),  # 买入, 开仓
                          ('10000002', '01000002', 'm2601', 2, '3500', OPEN)])  # 卖出, 开仓
        self.assertTrue(alive(consign))

    def test_keys_typed_while_a_stopped_or_silent_gateway_is_waited_for_are_applied_in_order(self):
        # A table of two gateways that do not answer: one stopped (SIGSTOP) and
        # one whose connections fall silent at the trade-code query (85). The
        # trader leaves a refused order in the form (数量 0, 价格 20000), then
        # clicks 客户 and types a whole order at once, and a second one two
        # seconds later. Confirming the first contract waits for the gateway
        # until "网络数据接收超时"; Enter answers it, and the gateway goes on.
        # Every key is applied in order: both orders reach the gateway as
        # typed, with their customers' trade codes, and the form shows the
        # second. Throughout, the order client holds one connection at a time,
        # and no connection carries a request before its login.
        rows_of_the_table = {
            'stopped': (lambda gateway: gateway.pause(), lambda gateway: gateway.resume()),
            'silent': (lambda gateway: control(gateway, {'cmd': 'silence', 'code': CLIENT_MODE_CODE}),
                       lambda gateway: control(gateway, {'cmd': 'silence', 'code': CLIENT_MODE_CODE, 'on': False})),
        }
        for name, (halt, go_on) in rows_of_the_table.items():
            with self.subTest(gateway=name):
                self.keys_typed_while_the_gateway_does_not_answer(name, halt, go_on)

    def watched_trader_sheet(self):
        """The trader's sheet as trader_sheet gives it, with the gateway (resumed
        at the case's end) and a watch on the order client's connections to it."""
        world, consign, window, sheet, rows = self.trader_sheet()
        gateway = world.gateway
        connections = ConnectionWatch(consign, int(gateway.ports[0]))
        self.addCleanup(connections.stop)
        self.addCleanup(gateway.resume)
        return world, consign, window, sheet, rows, gateway, connections

    def keys_typed_while_the_gateway_does_not_answer(self, name, halt, go_on):
        world, consign, window, sheet, rows, gateway, connections = self.watched_trader_sheet()
        d = world.driver

        # The refused order: 10000001, ru2601, 买入, 数量 0, 价格 20000.
        sheet.click_row(rows[0][0])
        d.key('End', 'shift+Home')
        d.type_quickly('10000001\nru2601\n1\n0\n20000\n1\n1\n\n')
        refused = d.wait_window(PROGRAM_NAME, pid=consign, timeout=TIMEOUT)
        d.activate(refused)
        d.key('Return')
        self.assertTrue(d.wait_gone(refused, TIMEOUT), '"委托手数不合法" stayed')

        listed = sheet.order_list_lines()
        halt(gateway)
        try:
            sheet.click_row(rows[0][0])
            d.key('ctrl+a')
            d.type_quickly('10000003\nru2601\n1\n1\n15300\n1\n1\n\n')
            time.sleep(2)
            d.type_quickly('10000002\nm2601\n3\n2\n3500\n1\n1\n\n')
            box = d.wait_window(PROGRAM_NAME, pid=consign, timeout=TIMEOUT)
            d.save_png(os.path.join(world.dir, '%s-timed-out.png' % name))
            d.activate(box)
            d.key('Return')
            self.assertTrue(d.wait_gone(box, TIMEOUT), 'the time-out notice stayed')
        finally:
            go_on(gateway)
        sent = self.orders_at_gateway(world, 2, 'the two orders typed (%s gateway)' % name)
        d.save_png(os.path.join(world.dir, '%s-after.png' % name), window)
        orders = [order_fields(bytes.fromhex(e['body'])) for e in sent]
        self.assertEqual([(o['customer'], o['trade_code'], o['contract'], o['volume'], o['price'],
                           o['flags'] & (BUY | OPEN)) for o in orders],
                         [('10000003', '81000003', 'ru2601', 1, '15300', BUY | OPEN),
                          ('10000002', '01000002', 'm2601', 2, '3500', OPEN)])
        self.assertIsNone(d.find_window(PROGRAM_NAME, pid=consign), 'a box stands over the sheet')
        # The order list shows both below the ones it had, and the form is
        # empty for the next order: no volume or price of the refused one, nor
        # of the two sent.
        wait_until(lambda: len(sheet.order_list_lines()) >= len(listed) + 2,
                   message='the order list does not show the two orders (its lines before: %r)' % (listed,))
        volume, price = sheet.rows()[4][1], sheet.rows()[5][1]
        self.assertEqual((volume, price), (False, False), 'the form keeps a volume or price: %r' % (sheet.rows(),))
        connections.stop()
        self.assertLessEqual(connections.most, 1, 'the order client held %d connections at once' % connections.most)
        self.assertEqual(requests_before_login(gateway.log.entries()), [])
        self.assertTrue(alive(consign))

    def test_a_reconnection_to_a_stopped_gateway_holds_one_connection_and_sends_nothing_before_its_login(self):
        # The trader begins an order while the gateway stands still (SIGSTOP):
        # customer, contract, 买入; "网络数据接收超时", Enter. The gateway stays
        # stopped while the order client misses its pings and connects again,
        # twice, each new connection left unanswered; meanwhile the trader
        # clicks into 价格 and back into 数量 (which asks for the position
        # limits). Then the gateway goes on and the order client logs in. It
        # held one connection at a time; no connection carried a request
        # before its login; the input given for the session that went did not
        # act on the new one, and a box says so, as the gateway's log agrees:
        # no order.
        world, consign, window, sheet, rows, gateway, connections = self.watched_trader_sheet()
        d = world.driver
        boxes = lambda: [w for w in d.windows() if w.pid == consign and w.caption == PROGRAM_NAME]  # noqa: E731
        gateway.pause()
        try:
            sheet.click_row(rows[0][0])
            d.key('ctrl+a')
            d.type_quickly('10000003\nru2601\n1\n')
            box = d.wait_window(PROGRAM_NAME, pid=consign, timeout=TIMEOUT)
            d.activate(box)
            d.key('Return')
            self.assertTrue(d.wait_gone(box, TIMEOUT), 'the time-out notice stayed')
            wait_until(lambda: len(connections.seen) >= 2, timeout=2 * TIMEOUT,
                       message='the order client did not connect again while the gateway stood still')
            sheet.click_row(rows[5][0])
            sheet.click_row(rows[4][0])
            wait_until(lambda: len(connections.seen) >= 3, timeout=2 * TIMEOUT,
                       message='the order client did not try a second time')
        finally:
            gateway.resume()
        logins = wait_until(lambda: (lambda found: found if len(found) >= 2 else None)(
            gateway.log.find(lambda e: e.get('dir') == 'in' and e.get('code') == 50)),
            message='the order client did not log in again')
        d.save_png(os.path.join(world.dir, 'after-the-reconnection.png'))
        connections.stop()
        self.assertLessEqual(connections.most, 1, 'the order client held %d connections at once' % connections.most)
        self.assertEqual(requests_before_login(gateway.log.entries()), [])
        self.assertEqual(gateway.log.find(lambda e: e.get('dir') == 'in' and e.get('code') == 52), [])
        # The keys not taken are told in a box; answered, no box is left.
        told = wait_until(boxes, message='no box tells that the keys typed for the lost session were not taken')
        for b in told:
            d.activate(b)
            d.key('Return')
            self.assertTrue(d.wait_gone(b, TIMEOUT), 'a box stayed')
        wait_until(lambda: d.find_window('交易员' + CONNECTED, pid=consign, exact=False),
                   message='the caption stays broken after the new login at connection %r' % (logins[-1]['conn'],))
        self.assertTrue(alive(consign))

if __name__ == '__main__':
    unittest.main()
