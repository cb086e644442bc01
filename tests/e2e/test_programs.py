#!/usr/bin/python3
"""End-to-end tests: lumon, chatdesk, consign and toolpick as processes on an
installation of their own, against the simulated data server, trade gateway and
chat server, on an X server the test starts. A user's input only: the login
dialogs, menus, tool buttons and edits are worked through real key presses and
clicks (tools/lumodrive.py); what crossed between the programs is checked in
what the servers logged, in the processes and on the screen."""

import configparser
import os
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from user import (AUTOREPLY, CHAT_CAPTION, CUSTOMER, FUTURES_CODE, ORDER_LINE,  # noqa: E402
                  EndToEndTest, OrderClient, Terminal, is_chat_login, menus, stacked_over)
from world import TIMEOUT, alive, command_line, control, wait_until  # noqa: E402


class ProgramsTest(EndToEndTest):
    # -- the terminal and the chat client ------------------------------------

    def test_login_hands_the_account_to_the_chat_client_and_a_message_goes_both_ways(self):
        world, lumon = self.logged_in()
        self.chatdesk_of(world, lumon)
        login = world.chat.log.wait_for(is_chat_login, what='the chat login')[0]
        self.assertEqual((login['fields']['name'], login['fields']['password'], login['result']),
                         ('demo', 'demo', 0))

        # 在线互动 shows the hidden chat window.
        d = world.driver
        self.assertFalse([w for w in d.windows() if w.caption.startswith(CHAT_CAPTION)])
        lumon.online_support()
        chat = d.wait_window(CHAT_CAPTION, timeout=TIMEOUT, exact=False)
        self.assertEqual(chat.caption, CHAT_CAPTION + ' - demo')

        # A support member chosen in the online list (the first row), a message
        # typed into the input pane and sent with Ctrl+Enter. The day's notice,
        # which comes up in front some minutes after the login (on a loaded
        # machine, during this journey), is closed first, as a trader does.
        lumon.dismiss_notices()
        d.activate(chat)
        x, y, w, h = chat.rect
        online = (x + w - 170, y + 90, 150, 100)
        wait_until(lambda: d.ink_lines(online), message='the online list stays empty')
        d.click_in(chat, -150, 105)
        # The conversation's heading names the member chosen.
        heading = (x + 8, y + 44, w // 2, 24)
        wait_until(lambda: d.ink_lines(heading, dark=200), message='no conversation chosen')
        d.click_in(chat, w // 3, -60)
        transcript = (x + 8, y + 70, w * 2 // 3, h - 200)
        # The lines the transcript shows before the message, once the window has
        # painted it: its light ground over most of it (a window not painted yet
        # shows the screen's dark one), the same lines in two looks in a row.
        def painted_lines():
            width, height, rgb = d.grab(transcript)
            light = sum(1 for i in range(0, len(rgb), 3) if rgb[i] + rgb[i + 1] + rgb[i + 2] > 600)
            if light < width * height // 2:
                return None
            lines = d.ink_lines(transcript)
            return (lines,) if lines == d.ink_lines(transcript) else None
        before = len(wait_until(painted_lines, message='the transcript is not painted')[0])
        d.type_text('Where is my order?')
        d.key('ctrl+Return')
        sent = world.chat.log.wait_for(lambda e: e.get('dir') == 'in' and e.get('name') == 'message',
                                       what='the message')[0]
        self.assertEqual((sent['user'], sent['fields']['text'], sent['route']),
                         ('demo', 'Where is my order?', 'simulated user'))
        answer = world.chat.log.wait_for(lambda e: e.get('dir') == 'out' and e.get('name') == 'message',
                                         what='the answer')[0]
        self.assertEqual(answer['fields']['text'], AUTOREPLY)
        # The transcript shows both: a heading and a line each, with no notice
        # come up over it meanwhile.
        def both_shown():
            lumon.dismiss_notices()
            return len(d.ink_lines(transcript)) >= before + 4
        wait_until(both_shown, message='the transcript does not show the message and the answer')
        d.save_png(os.path.join(world.dir, 'chat.png'), chat)

    def chat_with_users(self):
        """A logged-in terminal's chat window, shown by 支持 and active, once its
        online list shows users: the world, the driver and the window."""
        world, lumon = self.logged_in()
        self.chatdesk_of(world, lumon)
        world.chat.log.wait_for(is_chat_login, what='the chat login')
        d = world.driver
        lumon.online_support()
        chat = d.wait_window(CHAT_CAPTION + ' - demo', timeout=TIMEOUT)
        d.activate(chat)
        x, y, w, h = chat.rect
        wait_until(lambda: d.ink_lines((x + w - 170, y + 90, 150, 100)), message='the online list stays empty')
        return world, d, chat

    def test_the_send_button_sends_what_was_typed(self):
        world, d, chat = self.chat_with_users()
        x, y, w, h = chat.rect
        d.click_in(chat, -150, 105)
        wait_until(lambda: d.ink_lines((x + 8, y + 44, w // 2, 24), dark=200), message='no conversation chosen')
        d.click_in(chat, w // 3, -60)
        d.type_text('hello')
        # 发送(S) stands at the input pane's bottom right, under the right end of its
        # white text box: that end is read off the screen, wherever the splitter
        # between the panes put it.
        width, _, rgb = d.grab((x, y + h - 60, w, 1))
        right = w // 3
        while right + 1 < width and min(rgb[3 * (right + 1):3 * (right + 2)]) > 240:
            right += 1
        d.click(x + right - 25, y + h - 17)
        sent = world.chat.log.wait_for(lambda e: e.get('dir') == 'in' and e.get('name') == 'message',
                                       what='the message sent with the button')[0]
        self.assertEqual(sent['fields']['text'], 'hello')
        d.save_png(os.path.join(world.dir, 'sent-with-the-button.png'), chat)

    def test_a_paste_with_nothing_to_paste_leaves_the_input_pane_empty_and_the_chat_going(self):
        # This display's clipboard and selection are empty: nothing has owned them.
        world, d, chat = self.chat_with_users()
        chatdesk = world.wait_program('chatdesk')
        self.assertIsNone(d.clipboard_text(timeout=2))
        x, y, w, h = chat.rect
        d.click_in(chat, -150, 105)
        wait_until(lambda: d.ink_lines((x + 8, y + 44, w // 2, 24), dark=200), message='no conversation chosen')
        d.click_in(chat, w // 3, -60)
        d.key('ctrl+v', 'shift+Insert')
        d.click_in(chat, w // 3, -60, button=2)
        self.assertTrue(alive(chatdesk), 'a paste with nothing to paste ended the chat client')
        # The pane is still empty: what is sent next is what was typed, and only that.
        d.type_text('after the paste')
        d.key('ctrl+Return')
        sent = world.chat.log.wait_for(lambda e: e.get('dir') == 'in' and e.get('name') == 'message',
                                       what='the message typed after the paste')
        self.assertEqual([e['fields']['text'] for e in sent], ['after the paste'])
        self.assertTrue(alive(chatdesk))

    def chat_messages(self, world):
        """The messages the chat server received from the client."""
        return world.chat.log.find(lambda e: e.get('dir') == 'in' and e.get('name') == 'message')

    def say(self, world, d, chat, text):
        """Types a line into the input pane and sends it with Ctrl+Enter; the
        record the server received."""
        count = len(self.chat_messages(world))
        x, y, w, h = d.window_rect(chat)
        d.click(x + w // 3, y + h - 60)
        d.type_text(text)
        d.key('ctrl+Return')
        wait_until(lambda: len(self.chat_messages(world)) > count,
                   message='%r did not reach the chat server' % text)
        return self.chat_messages(world)[count]

    def test_a_new_size_or_maximising_keeps_the_conversation(self):
        world, d, chat = self.chat_with_users()
        x, y, w, h = chat.rect
        d.click_in(chat, -150, 105)
        heading = lambda r: (r[0] + 8, r[1] + 44, r[2] // 2, 24)  # noqa: E731
        wait_until(lambda: d.ink_lines(heading(chat.rect), dark=200), message='no conversation chosen')
        first = self.say(world, d, chat, 'before the new size')
        world.chat.log.wait_for(lambda e: e.get('dir') == 'out' and e.get('name') == 'message',
                                what='the answer')
        d.save_png(os.path.join(world.dir, 'before.png'), chat)

        def drag_corner():
            # The bottom right corner taken 60 pixels up and left, as a user drags it.
            r = d.window_rect(chat)
            d.move(r[0] + r[2] - 2, r[1] + r[3] - 2)
            d.xtst.XTestFakeButtonEvent(d.dpy, 1, True, 0)
            d.move(r[0] + r[2] - 32, r[1] + r[3] - 32)
            d.move(r[0] + r[2] - 62, r[1] + r[3] - 62)
            d.xtst.XTestFakeButtonEvent(d.dpy, 1, False, 0)
            d.x11.XSync(d.dpy, False)

        def caption_double_click():
            r = d.window_rect(chat)
            d.click(r[0] + 100, r[1] + 10, double=True)

        for what, act in (('maximised', caption_double_click), ('restored', caption_double_click),
                          ('its corner dragged', drag_corner)):
            before = d.window_rect(chat)
            act()
            wait_until(lambda: d.window_rect(chat) != before, message='the window was not %s' % what)

            def foot_painted():
                # The blue of the window's foot, left of the status text, at its
                # new bottom: the window is drawn at its new size. The size is
                # read anew each time, as a loaded window manager may take the
                # drag's steps one by one.
                r = d.window_rect(chat)
                width, _, rgb = d.grab((r[0] + 1, r[1] + r[3] - 12, 6, 1))
                painted = all(rgb[i + 2] > 230 and 60 < rgb[i] < 130 for i in range(0, 3 * width, 3))
                return r if painted and r == d.window_rect(chat) else None
            r = wait_until(foot_painted, message='the window is not drawn at its new size after it was %s' % what)
            # The heading names the partner still, and Ctrl+Enter writes to him.
            wait_until(lambda: d.ink_lines(heading(r), dark=200),
                       message='the conversation closed when the window was %s' % what)
            d.save_png(os.path.join(world.dir, '%s.png' % what.replace(' ', '-')), chat)
            sent = self.say(world, d, chat, 'after it was %s' % what)
            self.assertEqual((sent['fields']['id'], sent['route']), (first['fields']['id'], 'simulated user'), what)

    def test_a_partner_back_online_is_written_to_in_the_same_conversation(self):
        world, d, chat = self.chat_with_users()
        x, y, w, h = chat.rect
        d.click_in(chat, -150, 105)
        wait_until(lambda: d.ink_lines((x + 8, y + 44, w // 2, 24), dark=200), message='no conversation chosen')
        first = self.say(world, d, chat, 'hello before you left')
        world.chat.log.wait_for(lambda e: e.get('dir') == 'out' and e.get('name') == 'message',
                                what='the answer')
        transcript = (x + 8, y + 70, w * 2 // 3, h - 200)
        wait_until(lambda: len(d.ink_lines(transcript)) >= 4, message='the conversation does not show')
        lines = len(d.ink_lines(transcript))
        online = (x + w - 170, y + 90, 150, 200)
        listed = len(d.ink_lines(online))
        partner = [u['name'] for u in control(world.chat, {'cmd': 'state'})['online']
                   if u['id'] == first['fields']['id']][0]

        # He goes offline and comes back.
        control(world.chat, {'cmd': 'logout', 'user': partner})
        wait_until(lambda: len(d.ink_lines(online)) < listed, message='the partner did not leave the online list')
        d.save_png(os.path.join(world.dir, 'gone.png'), chat)
        control(world.chat, {'cmd': 'login', 'user': partner})
        wait_until(lambda: len(d.ink_lines(online)) == listed, message='the partner did not come back')
        d.save_png(os.path.join(world.dir, 'back.png'), chat)

        # Written to at once, and the message goes to him.
        sent = self.say(world, d, chat, 'welcome back')
        self.assertEqual((sent['fields']['id'], sent['route']), (first['fields']['id'], 'simulated user'))
        # His name clicked in the online list: the whole conversation shows.
        d.click_in(chat, -150, 105)
        wait_until(lambda: len(d.ink_lines(transcript)) > lines,
                   message='the earlier conversation is gone after choosing him again')
        d.save_png(os.path.join(world.dir, 'chosen-again.png'), chat)

    def test_resting_the_pointer_on_a_user_shows_his_hint(self):
        world, d, chat = self.chat_with_users()
        x, y, w, h = chat.rect
        shown = lambda: d.windows() + d.popups()  # noqa: E731
        before = {p.id for p in shown()}
        # Onto the first user of the online list, then still.
        d.move(x + w - 150, y + 100)
        d.move(x + w - 148, y + 105)
        hint = wait_until(lambda: [p for p in shown() if p.id not in before],
                          message='no hint over the online list')[0]
        self.assertGreater(hint.rect[3], 20)  # two lines: the name and state, the information
        d.save_png(os.path.join(world.dir, 'hint.png'))

    def test_offline_browsing_hands_over_zeros_and_a_connect_hands_the_account_again(self):
        world = self.chat_world()
        lumon = Terminal(world)
        lumon.browse_offline()
        chatdesk = self.chatdesk_of(world, lumon)
        # The block of zeros leaves the chat client without an account: it stays
        # away from the chat server.
        world.wait_window(chatdesk)
        time.sleep(3)
        self.assertEqual(self.chat_logins(world), [])
        # 连接主站 logs in; the chat client then gets the account and logs in.
        lumon.connect_command()
        lumon.answer_login_dialog()
        login = world.chat.log.wait_for(is_chat_login, what='the chat login after connecting')
        self.assertEqual(login[0]['fields']['name'], 'demo')
        self.assertEqual(len(self.chat_logins(world)), 1)
        self.assertTrue(alive(chatdesk))

    def test_the_chat_client_ends_with_the_terminal(self):
        world, lumon = self.logged_in()
        chatdesk = self.chatdesk_of(world, lumon)
        world.chat.log.wait_for(is_chat_login)
        lumon.close()
        world.wait_ended(lumon.pid, what='lumon')
        self.assertEqual(lumon.proc.wait(TIMEOUT), 0)
        world.wait_ended(chatdesk, what='chatdesk after lumon closed')
        # Its connection closed with it.
        world.chat.log.wait_for(lambda e: e.get('event') == 'close', what='the chat connection closing')

        # Killed, the terminal says nothing: the chat client sees its window gone,
        # and ends even with the user in its window's 设置 menu, which closes.
        lumon = Terminal(world)
        lumon.login()
        chatdesk = self.chatdesk_of(world, lumon)
        world.chat.log.wait_for(is_chat_login)
        lumon.online_support()
        d = world.driver
        chat = d.wait_window(CHAT_CAPTION + ' - demo', pid=chatdesk, timeout=TIMEOUT)
        d.activate(chat)
        x, y, _, _ = d.window_rect(chat)
        d.click(x + 35, y + 33)
        wait_until(lambda: menus(d), message='设置 opened no menu')
        lumon.proc.kill()
        lumon.proc.wait(TIMEOUT)
        world.wait_ended(chatdesk, what='chatdesk with its menu open after lumon was killed')
        self.assertEqual(menus(d), [])

    def test_without_the_chat_client_the_terminal_runs_on_silently(self):
        world, lumon = self.logged_in(without='chatdesk.dll')
        lumon.online_support()
        # The frame keeps running with nothing in front of it.
        time.sleep(2)
        self.assertEqual([w.caption for w in world.driver.windows()], ['lumo'])
        self.assertTrue(alive(lumon.pid))
        self.assertEqual(world.programs('chatdesk'), [])
        self.assertEqual(self.chat_logins(world), [])

    # -- the settings tool ---------------------------------------------------

    def test_the_settings_tool_starts_from_the_tools_menu(self):
        world, lumon = self.logged_in()
        lumon.settings_tool()
        tool = world.driver.wait_window('ConfigTool', timeout=TIMEOUT)
        self.assertEqual(world.programs('toolpick'), [tool.pid])

    def test_without_the_settings_tool_the_terminal_says_so(self):
        world, lumon = self.logged_in(without='toolpick')
        lumon.settings_tool()
        box = world.driver.wait_window('提示', pid=lumon.pid, timeout=TIMEOUT)
        world.driver.save_png(os.path.join(world.dir, 'no-toolpick.png'), box)
        world.driver.activate(box)
        world.driver.key('Return')
        self.assertTrue(world.driver.wait_gone(box, TIMEOUT))
        self.assertTrue(alive(lumon.pid))


    # -- the order client ----------------------------------------------------

    def test_buy_starts_the_order_client_for_the_contract_and_its_end_lets_the_next_buy_start_another(self):
        world, lumon, consign = self.bought()
        d = world.driver
        # The order request on the command line, with the frame's window.
        line = command_line(consign)[1:]
        self.assertEqual(len(line), 1, line)
        match = ORDER_LINE.fullmatch(line[0].decode())
        self.assertIsNotNone(match, line)
        contract, price, caller = match.groups()
        self.assertGreater(int(price), 0)
        self.assertEqual(int(caller), lumon.handle())
        # Its settings file was made to read it, beside it and in the Windows folder.
        for folder in (world.bin, world.env['LUMO_WINDIR']):
            ini = configparser.ConfigParser(interpolation=None)
            ini.read(os.path.join(folder, 'consign.ini'), encoding='gbk')
            self.assertEqual((ini['Config']['UseCmdLine'], ini['Config']['Client Mode']), ('1', '1'), folder)
        # The customer logged in at the gateway; the sheet shows.
        wait_until(lambda: self.gateway_logins(world, CUSTOMER[0]), message='no login of the customer')
        sheet = d.wait_window('王五', pid=consign, timeout=TIMEOUT, exact=False)
        d.save_png(os.path.join(world.dir, 'order-page.png'), sheet)

        # A second 买进 is handed to the running copy: the copy it starts brings the
        # sheet forward and ends, and the running one stays the only one.
        d.activate(lumon.frame)
        wait_until(lambda: stacked_over(d, sheet, lumon.frame) is False,
                   message='the terminal does not come over the sheet')
        lumon.buy()
        wait_until(lambda: stacked_over(d, sheet, lumon.frame), message='the hand-over did not bring the sheet forward')
        wait_until(lambda: world.programs('consign') == [consign], message='the copy of the hand-over did not end')
        self.assertEqual([w.caption for w in d.windows() if w.caption == '登录'], [])

        # Closed (its question answered Yes), the order client withdraws; the
        # next 买进 starts a new one.
        sheet = d.wait_window('王五', pid=consign, timeout=TIMEOUT, exact=False)
        d.close_window(sheet)
        box = d.wait_window('确认', pid=consign, timeout=TIMEOUT)
        d.activate(box)
        d.key('Return')
        world.wait_ended(consign, what='consign after its close box')
        lumon.buy()
        OrderClient.log_in(d)
        again = world.wait_program('consign')
        self.assertNotEqual(again, consign)
        wait_until(lambda: len(self.gateway_logins(world, CUSTOMER[0])) == 2,
                   message='the new order client did not log in')

    def test_without_the_order_clients_settings_the_buy_button_does_nothing(self):
        world, lumon = self.logged_in(without='consign.ini')
        lumon.choose(FUTURES_CODE)
        lumon.buy()
        time.sleep(3)
        self.assertEqual(world.programs('consign'), [])
        self.assertEqual([w.caption for w in world.driver.windows()], ['lumo'])
        self.assertFalse(os.path.exists(os.path.join(world.env['LUMO_WINDIR'], 'consign.ini')))


if __name__ == '__main__':
    unittest.main()
