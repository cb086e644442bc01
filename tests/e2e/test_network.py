#!/usr/bin/python3
"""End-to-end tests of the connections: servers stopped under the running
programs and started again, lumon's own disconnect and reconnect, which hand
the account to the chat client again, and a key pressed while lumon's login
waits for a data server standing still."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from user import CHAT_CAPTION, CUSTOMER, EndToEndTest, OrderClient, OrderSheet, Terminal, is_chat_login  # noqa: E402
from world import TIMEOUT, alive, control, wait_until  # noqa: E402
from test_orders import unread_by  # noqa: E402
import demorun  # noqa: E402  (tools/, on the path through world)
from datasrv.answers import VERSION  # noqa: E402

SIGNED_IN = CHAT_CAPTION + ' - demo'
# Fuel oil: the customer's funds open 9 lots, more than the gateway's quote deals
# at once, so that the order stays on the orders page whatever the price.
FUEL_CODE = '010201'
FUEL_LOTS = 9
LOGIN_CODE = 50
# lumon retries a lost data connection quietly for 20 s before it asks.
FAULT_QUESTION_WAIT = TIMEOUT + 30
# What the order client's caption gains once the gateway has answered.
CONNECTED = '[网关IP：127.0.0.1]'
# The heading of the order client's boxes.
PROGRAM_NAME = '岫云期货委托 5.0.5.3'
# The customer whose broker requires the day's statement to be confirmed.
STATEMENT_CUSTOMER = ('10000001', '111111')


class ChatWindow:
    """chatdesk's window, shown through lumon's 在线互动."""

    def __init__(self, world, lumon):
        self.d = world.driver
        lumon.online_support()
        self.window = self.d.wait_window(SIGNED_IN, timeout=TIMEOUT)

    def caption(self):
        shown = [w.caption for w in self.d.windows() if w.id == self.window.id]
        return shown[0] if shown else None

    def wait_caption(self, caption, what):
        wait_until(lambda: self.caption() == caption,
                   message='the chat window is not captioned %r (%s): %r' % (caption, what, self.caption()))

    def transcript_lines(self):
        self.d.activate(self.window)
        x, y, w, h = self.d.window_rect(self.window)
        return len(self.d.ink_lines((x + 8, y + 70, w * 2 // 3, h - 200)))


class NetworkTest(EndToEndTest):
    # The orders these journeys send through drops and pauses must rest at the
    # gateway (to be listed, cancelled, answered after a reconnection): its own
    # prices, above the ask that 买进 hands over, leave them unfilled.
    GATEWAY_FOLLOWS_MARKET = False

    def test_after_disconnect_and_connect_the_chat_client_gets_the_account_again(self):
        world, lumon = self.logged_in()
        chatdesk = self.chatdesk_of(world, lumon)
        world.chat.log.wait_for(is_chat_login, what='the chat login')
        chat = ChatWindow(world, lumon)
        lines = chat.transcript_lines()

        # The chat server stops: the chat client writes "网络已断开。" and its caption
        # loses the name; started again, the server waits for a login.
        world.chat.stop()
        chat.wait_caption(CHAT_CAPTION, 'after the chat server stopped')
        wait_until(lambda: chat.transcript_lines() > lines, message='the transcript does not tell the break')
        self.assertTrue(alive(chatdesk))
        server = world.restart(world.chat)

        # 断开连接 and 连接主站 in lumon: the account goes to the chat client again,
        # which logs in at once (its own retry would come only after 3 minutes).
        lumon.menu_command(0, ['d'])
        lumon.confirm('确认')  # "断开连接?"
        lumon.connect_command()
        lumon.answer_login_dialog()
        login = server.log.wait_for(is_chat_login, what='the chat login after lumon connected again')[0]
        self.assertEqual((login['fields']['name'], login['result']), ('demo', 0))
        chat.wait_caption(SIGNED_IN, 'after the new login')
        self.assertEqual(len(server.log.find(is_chat_login)), 1)

    def test_esc_pressed_while_the_login_waits_for_the_data_server_ends_the_terminal_once_it_answers(self):
        # 联机 with the data server standing still: the login waits for its
        # answer, and the trader gives up with Esc (退出). The key is kept while
        # the terminal waits: the server goes on, the login goes through, and
        # then the dialog takes the Esc as it was pressed. The terminal ends,
        # its login thread with it, and nothing is left running.
        world = self.chat_world()
        lumon = Terminal(world)
        d = world.driver
        dialog = d.wait_window(demorun.LUMON_LOGIN, pid=lumon.pid, timeout=TIMEOUT)
        d.activate(dialog)
        ports = dict(item.split('=') for item in world.data.ports)
        world.data.pause()
        try:
            d.key('Return')
            wait_until(lambda: unread_by(int(ports['balance'])) or unread_by(int(ports['data'])),
                       message='lumon asked the stopped data server nothing')
            d.key('Escape')
        finally:
            world.data.resume()
        # The program's version is asked only after the login's answer: the
        # Esc waited for the login.
        world.data.log.wait_for(lambda e: e.get('type') == VERSION, what="lumon's version check after the login")
        world.wait_ended(lumon.pid, what='lumon ended after the Esc pressed during its login')

    def test_servers_stopped_under_the_programs_and_started_again(self):
        world, lumon = self.order_world()
        d = world.driver
        chatdesk = self.chatdesk_of(world, lumon)
        world.chat.log.wait_for(is_chat_login, what='the chat login')
        consign, sheet, title = self.order_client_of(world, lumon)
        chat = ChatWindow(world, lumon)

        for server in (world.gateway, world.chat, world.data):
            server.stop()
        # consign: "网络连接中断" in a box and in its caption.
        box = wait_until(lambda: [w for w in d.windows() if w.pid == consign and w.id != sheet.id],
                         message='the order client shows no box')[0]
        wait_until(lambda: d.find_window(title + '--网络连接中断!!!', pid=consign),
                   message='the order client\'s caption does not tell the break')
        # chatdesk: no name in its caption any more.
        chat.wait_caption(CHAT_CAPTION, 'after the chat server stopped')
        # lumon: after its quiet retries, the question whether to connect again.
        question = d.wait_window('提示', pid=lumon.pid, timeout=FAULT_QUESTION_WAIT)
        d.save_png(os.path.join(world.dir, 'servers-stopped.png'))
        for pid in (lumon.pid, chatdesk, consign):
            self.assertTrue(alive(pid), pid)

        gateway, chat_server, data = (world.restart(s) for s in (world.gateway, world.chat, world.data))
        # consign logs in again by itself once its box is answered.
        d.activate(box)
        d.key('Return')
        gateway.log.wait_for(lambda e: e.get('dir') == 'in' and e.get('code') == 50
                             and CUSTOMER[0].encode() in bytes.fromhex(e.get('body', '')),
                             what='the order client\'s new login')
        wait_until(lambda: d.find_window(title + CONNECTED, pid=consign),
                   message='the order client\'s caption stays broken')
        # lumon, answered Yes, logs in again and hands the account to chatdesk,
        # which logs in at the chat server started again.
        d.activate(question)
        d.key('Return')
        lumon.answer_login_dialog()
        data.log.wait_for(lambda e: e.get('listener') == 'realtime', what='lumon\'s real-time connection')
        chat_server.log.wait_for(is_chat_login, what='the chat login on the chat server started again')
        chat.wait_caption(SIGNED_IN, 'after the new login')
        for pid in (lumon.pid, chatdesk, consign):
            self.assertTrue(alive(pid), pid)

    def connected_order_client(self):
        """The order client 买进 started and connected: the world, the driver, its
        process, its sheet's caption when connected, and a poll of its boxes (the
        session's boxes are headed by the program's name)."""
        world, lumon = self.order_world()
        d = world.driver
        consign, sheet, title = self.order_client_of(world, lumon)
        connected = title + CONNECTED
        wait_until(lambda: d.find_window(connected, pid=consign), message='the order client is not connected')
        return world, d, consign, connected, lambda: [
            w for w in d.windows() if w.pid == consign and w.caption == title.split('--')[0]]

    def answer_boxes(self, world, boxes):
        """Enter in each box, the newer one (over the other, made later, so with
        the higher window id) first; each must go."""
        for box in sorted(boxes, key=lambda w: w.id, reverse=True):
            world.driver.activate(box)
            world.driver.key('Return')
            if not world.driver.wait_gone(box, TIMEOUT):
                world.driver.save_png(os.path.join(world.dir, 'box-stays.png'))
                raise AssertionError('the box %r does not take its Enter (pictures in %s)' % (box, world.dir))

    def test_the_gateway_dropping_the_order_client_twice_leaves_its_window_answering(self):
        # The gateway closes consign's connection: "网络连接中断" in a box, and
        # consign logs in again by itself while the box waits. The new connection
        # is closed too, within the first box's life: a second box comes up over
        # the first, both are answered, and the sheet is connected again.
        world, d, consign, connected, boxes = self.connected_order_client()

        def too_many(count):
            # A picture of each box, in front in its turn, for a person looking
            # into what the extra one says.
            shown = boxes()
            for i, box in enumerate(sorted(shown, key=lambda w: w.id)):
                d.activate(box)
                d.save_png(os.path.join(world.dir, 'drop%d-box%d.png' % (count, i)))
            return 'the order client shows %d box(es) after drop %d, not %d (pictures in %s)' % (
                len(shown), count, count, world.dir)

        dropped = []
        for count in (1, 2):
            conn = wait_until(lambda: [c for c in logged_in_connections(world.gateway) if c not in dropped],
                              message='the order client did not log in again (drop %d)' % count)[0]
            control(world.gateway, {'cmd': 'close', 'conn': conn})
            dropped.append(conn)
            wait_until(lambda: len(boxes()) == count, message=lambda: too_many(count))
        d.save_png(os.path.join(world.dir, 'dropped-twice.png'))
        # Both boxes answer; the sheet then logs in again.
        self.answer_boxes(world, boxes())
        wait_until(lambda: [c for c in logged_in_connections(world.gateway) if c not in dropped],
                   message='the order client does not log in again after its boxes')
        wait_until(lambda: d.find_window(connected, pid=consign),
                   message='the order client\'s caption stays broken')
        self.assertTrue(alive(consign))

    def test_a_close_while_the_order_client_waits_for_an_answer_brings_a_box_that_takes_its_enter(self):
        # The gateway closes the order client's connection: "网络连接中断" in a
        # box, and while it waits the order client logs in again, on a connection
        # that takes the login and answers nothing. The gateway closes that one
        # too while the order client waits for the login's answer: the read that
        # waits sees the close and brings up a second box there and then. Each
        # box takes the user's Enter, and the order client logs in again.
        world, d, consign, connected, boxes = self.connected_order_client()
        gateway = world.gateway
        self.addCleanup(control, gateway, {'cmd': 'silence', 'code': LOGIN_CODE, 'on': False})
        first = wait_until(lambda: logged_in_connections(gateway), message='the order client is not logged in')[0]
        control(gateway, {'cmd': 'silence', 'code': LOGIN_CODE})
        control(gateway, {'cmd': 'close', 'conn': first})
        wait_until(lambda: len(boxes()) == 1, message=lambda: '%d box(es) after the first close' % len(boxes()))
        login = gateway.log.wait_for(lambda e: e.get('dir') == 'in' and e.get('code') == LOGIN_CODE
                                     and e.get('conn') != first, what='the login on a new connection')[0]
        control(gateway, {'cmd': 'close', 'conn': login['conn']})
        wait_until(lambda: len(boxes()) == 2, message=lambda: '%d box(es) after the second close' % len(boxes()))
        d.save_png(os.path.join(world.dir, 'closed-while-waiting.png'))
        control(gateway, {'cmd': 'silence', 'code': LOGIN_CODE, 'on': False})
        self.answer_boxes(world, boxes())
        wait_until(lambda: logged_in_connections(gateway),
                   message='the order client does not log in again after its boxes')
        wait_until(lambda: d.find_window(connected, pid=consign), message='the order client\'s caption stays broken')
        self.assertTrue(alive(consign))

    def fuel_sheet(self):
        """The order client 买进 started on fuel oil, connected, its order page
        filled but for the volume: the world, the driver, its process, its sheet's
        window and caption, the sheet and its empty row."""
        world, lumon = self.order_world(FUEL_CODE)
        d = world.driver
        consign, window, title = self.order_client_of(world, lumon)
        wait_until(lambda: d.find_window(title + CONNECTED, pid=consign), message='the order client is not connected')
        sheet = OrderSheet(d, window)
        empty = wait_until(lambda: (lambda rows: rows if len(rows) == 1 else None)(sheet.empty_rows()),
                           message='the order page is not filled but for its volume: %r' % (sheet.rows(),))
        return world, d, consign, window, title, sheet, empty

    def test_an_order_sent_while_the_gateway_is_paused_shows_on_the_orders_page_after_the_reconnection(self):
        world, d, consign, window, title, sheet, empty = self.fuel_sheet()
        connected = title + CONNECTED
        # The orders page (委托, F2) lists none of the customer's orders yet.
        d.activate(window)
        d.key('F2')
        orders_page = self.orders_page_lines(d, window)
        # The page as it stays once drawn: on a loaded machine the first look may
        # catch the order page's last lines not yet painted over.
        listed = wait_until(settled(orders_page), message='the orders page shows nothing')
        d.save_png(os.path.join(world.dir, 'orders-before.png'), window)
        d.key('F1')
        sheet.click_row(empty[0])
        d.type_text(str(FUEL_LOTS))
        wait_until(lambda: not sheet.empty_rows(), message='the volume typed does not show')

        # The gateway stops as the order goes out, long enough for the order
        # client to miss its pings and connect again; then it goes on. It takes
        # the order from the broken connection before it answers the new one, as
        # a gateway that is not starved by a loaded machine does.
        gateway = world.gateway
        self.addCleanup(control, gateway, {'cmd': 'accepting', 'on': True})
        self.addCleanup(gateway.resume)
        port = int(gateway.ports[0])
        before = len(server_side_connections(port))
        control(gateway, {'cmd': 'accepting', 'on': False})
        gateway.pause()
        sheet.send()
        wait_until(lambda: len(server_side_connections(port)) > before, timeout=TIMEOUT,
                   message='the order client did not connect again while the gateway was stopped')
        gateway.resume()
        order = gateway.log.wait_for(lambda e: e.get('dir') == 'in' and e.get('code') == 52,
                                     what='the order (code 52)')[0]
        control(gateway, {'cmd': 'accepting', 'on': True})
        logins = lambda: self.gateway_logins(world, CUSTOMER[0])  # noqa: E731
        wait_until(lambda: len(logins()) >= 2, message='the order client did not log in again')
        wait_until(lambda: d.find_window(connected, pid=consign), message='the caption stays broken')
        # The order the gateway took on the broken connection is on the orders
        # page without the user's refresh.
        self.assertLess(gateway.log.entries().index(order), gateway.log.entries().index(logins()[-1]))
        d.activate(window)
        d.key('F2')
        wait_until(lambda: len(orders_page()) > len(listed),
                   message='the orders page does not show the order (its lines before: %r)' % (listed,))
        d.save_png(os.path.join(world.dir, 'order-after-reconnection.png'), window)
        self.assertTrue(alive(consign))

    def test_a_cancel_question_open_while_the_gateway_drops_cancels_its_order_after_the_reconnection(self):
        # 委托 (F2), a double click on the resting order: "确认撤除单号为N的委托?".
        # While it waits, the gateway drops consign, which logs in again and
        # fills its orders anew inside the question's loop. "网络连接中断" is
        # answered, then 是: the cancel goes out for that order, on the new
        # connection, and consign lives.
        world, d, consign, window, title, sheet, empty = self.fuel_sheet()
        sheet.click_row(empty[0])
        d.type_text(str(FUEL_LOTS))
        wait_until(lambda: not sheet.empty_rows(), message='the volume typed does not show')
        gateway = world.gateway
        sheet.send()
        answer = gateway.log.wait_for(lambda e: e.get('dir') == 'out' and e.get('code') == 180,
                                      what='the order\'s answer (code 180)')[-1]
        number = int.from_bytes(bytes.fromhex(answer['body'])[52:56], 'big')

        d.activate(window)
        d.key('F2')
        # The heading, then the order: the list's last line.
        poll = settled(self.orders_page_lines(d, window))
        lines = wait_until(lambda: (lambda now: now if now and len(now) >= 2 else None)(poll()),
                           message='the orders page does not list the order')
        x, _, _, _ = d.window_rect(window)
        others = {w.id for w in d.windows() if w.pid == consign}
        d.click(x + 60, (lines[-1][0] + lines[-1][1]) // 2, double=True)
        question = wait_until(lambda: [w for w in d.windows() if w.pid == consign and w.id not in others],
                              message='no question after the double click')[0]

        def logged_in():
            return [c['conn'] for c in control(gateway, {'cmd': 'list'})['connections']
                    if c['logged_in'] and not c['closed']]

        def since_last_login(match):
            entries = gateway.log.entries()
            logins = [i for i, e in enumerate(entries) if e.get('dir') == 'in' and e.get('code') == 50]
            return [e for e in entries[logins[-1]:] if match(e)] if logins else []

        first = wait_until(logged_in, message='the order client is not logged in')
        control(gateway, {'cmd': 'close'})
        wait_until(lambda: [c for c in logged_in() if c not in first],
                   message='the order client did not log in again under the question')
        # The orders asked again after the login come in while the question waits.
        wait_until(lambda: since_last_login(lambda e: e.get('dir') == 'out' and e.get('code') == 188),
                   message='the orders were not sent again after the new login')
        # The session's box, headed by the program's name as the question is.
        closed = wait_until(lambda: [w for w in d.windows() if w.pid == consign and w.id not in others
                                     and w.id != question.id and w.caption == title.split('--')[0]],
                            message='no "网络连接中断" box')[0]
        d.save_png(os.path.join(world.dir, 'cancel-question-and-drop.png'))
        d.activate(closed)
        d.key('Return')
        self.assertTrue(d.wait_gone(closed, TIMEOUT), 'the "网络连接中断" box does not close')
        is_cancel = lambda e: e.get('dir') == 'in' and e.get('code') == 53  # noqa: E731
        self.assertEqual(gateway.log.find(is_cancel), [], 'a cancel went out before 是')
        d.activate(question)
        d.key('Return')  # 是, the question's default button
        self.assertTrue(d.wait_gone(question, TIMEOUT), 'the question does not close')
        cancel = wait_until(lambda: since_last_login(is_cancel), message='no cancel (code 53) after 是')[0]
        self.assertEqual(int.from_bytes(bytes.fromhex(cancel['body'])[52:56], 'big'), number)
        d.save_png(os.path.join(world.dir, 'cancelled.png'), window)
        self.assertTrue(alive(consign))

    def test_a_statement_confirmed_across_a_gateway_drop_reaches_the_restarted_gateway(self):
        # 买进 as 10000001 (张三), whose broker requires today's statement to be
        # confirmed: "结帐单确认" opens. The gateway is killed under it and
        # started again, holding its new connections unanswered for a while;
        # "网络连接中断" is answered, 认可 chosen and 确认 pressed. The sheet
        # comes up saying it has no connection (no customer's name, no
        # gateway), logs in again once the gateway answers, and the gateway's
        # log has the confirmation after that login; the title then names 张三
        # and the gateway. An order typed then goes out after the confirmation.
        world, lumon = self.order_world()
        d = world.driver
        lumon.buy()
        OrderClient.log_in(d, customer=STATEMENT_CUSTOMER)
        consign = world.wait_program('consign')
        statement = d.wait_window('结帐单确认', pid=consign, timeout=TIMEOUT)
        world.gateway.stop()
        gateway = world.restart(world.gateway)
        self.addCleanup(control, gateway, {'cmd': 'accepting', 'on': True})
        control(gateway, {'cmd': 'accepting', 'on': False})
        closed = d.wait_window(PROGRAM_NAME, pid=consign, timeout=TIMEOUT)
        d.save_png(os.path.join(world.dir, 'statement-and-drop.png'))
        d.activate(closed)
        d.key('Return')
        self.assertTrue(d.wait_gone(closed, TIMEOUT), 'the "网络连接中断" box does not close')
        accept_statement(d, statement)
        self.assertTrue(d.wait_gone(statement, TIMEOUT), 'the statement does not take 认可 and 确认')

        broken = d.wait_window('--网络连接中断!!!', pid=consign, timeout=TIMEOUT, exact=False)
        d.save_png(os.path.join(world.dir, 'sheet-without-connection.png'))
        self.assertNotIn('[网关IP', broken.caption)
        self.assertEqual(gateway.log.find(is_login), [], 'a login before the gateway answered')
        control(gateway, {'cmd': 'accepting', 'on': True})
        confirmed = gateway.log.wait_for(is_confirmation, what='the confirmation on the new session')[0]
        entries = gateway.log.entries()
        logins = [e for e in entries[:entries.index(confirmed)] if is_login(e) and e['conn'] == confirmed['conn']]
        self.assertEqual(len(logins), 1, 'the confirmation does not follow its connection\'s login')
        window = d.wait_window('张三客户' + CONNECTED, pid=consign, timeout=TIMEOUT, exact=False)
        d.save_png(os.path.join(world.dir, 'sheet-after-the-new-login.png'), window)

        # An order of his goes out now, after the confirmation (the contracts
        # of the new session know the one 买进 handed over).
        sheet = OrderSheet(d, window)
        empty = wait_until(lambda: (lambda rows: rows if len(rows) == 1 else None)(sheet.empty_rows()),
                           message='the order page is not filled but for its volume: %r' % (sheet.rows(),))
        sheet.click_row(empty[0])
        d.type_text('1')
        wait_until(lambda: not sheet.empty_rows(), message='the volume typed does not show')
        sheet.send()
        order = gateway.log.wait_for(lambda e: e.get('dir') == 'in' and e.get('code') == 52,
                                     what='the order (code 52)')[0]
        entries = gateway.log.entries()
        self.assertLess(entries.index(confirmed), entries.index(order))
        self.assertEqual(len(gateway.log.find(is_confirmation)), 1)
        self.assertIsNone(d.find_window(PROGRAM_NAME, pid=consign), 'a box stands over the sheet')
        self.assertTrue(alive(consign))

    @staticmethod
    def order_client_of(world, lumon):
        """买进 in lumon and the order client's login: its process, its sheet and
        the sheet's caption before the gateway's address joins it."""
        lumon.buy()
        OrderClient.log_in(world.driver)
        consign = world.wait_program('consign')
        sheet = world.driver.wait_window('王五', pid=consign, timeout=TIMEOUT, exact=False)
        return consign, sheet, sheet.caption.split('[')[0]

    @staticmethod
    def orders_page_lines(d, window):
        """The bands of text in the orders page's list (its heading included)."""
        def lines():
            x, y, w, h = d.window_rect(window)
            return d.ink_lines((x + 12, y + 64, w - 24, h - 150))
        return lines


def accept_statement(d, statement):
    """认可 and 确认 in "结帐单确认": the row of the two choices lies above the
    buttons, and 认可 is the first item after the row's text."""
    x, y, w, h = d.window_rect(statement)
    d.activate(statement)
    bands = [b for b in d.ink_lines((x + 4, y + h // 2, w - 8, h // 2 - 4)) if b[1] - b[0] >= 6]
    row = bands[-2]
    items = d.ink_clusters((x + 4, row[0], w - 8, row[1] - row[0]))
    left, right = items[1]
    d.click((left + right) // 2, (row[0] + row[1]) // 2)
    d.key('Return')


def is_login(entry):
    return entry.get('dir') == 'in' and entry.get('code') == LOGIN_CODE


def is_confirmation(entry):
    return entry.get('dir') == 'in' and entry.get('code') == 88 and \
        b'sp_settle_confirm' in bytes.fromhex(entry.get('body', ''))


def settled(lines):
    """A poll of `lines` that gives them once two looks in a row agree."""
    last = []

    def poll():
        now = lines()
        agreed = bool(now) and last == [now]
        last[:] = [now]
        return now if agreed else None
    return poll


def logged_in_connections(gateway):
    """The gateway's open connections that are logged in, by number."""
    return [c['conn'] for c in control(gateway, {'cmd': 'list'})['connections']
            if c['logged_in'] and not c['closed']]


def server_side_connections(port):
    """The loopback connections accepted (or waiting to be) at `port`, in any state
    but listening."""
    found = []
    with open('/proc/net/tcp') as f:
        for line in f.readlines()[1:]:
            fields = line.split()
            local, state = fields[1], fields[3]
            if int(local.split(':')[1], 16) == port and state != '0A':
                found.append((fields[2], state))
    return found


if __name__ == '__main__':
    unittest.main()
