#!/usr/bin/python3
"""End-to-end sweeps of right clicks over every kind of control of the order
client, the chat client and the settings tool, by real input: the chat
transcript shows its own menu, whose items and keys work; the positions list
of the order client its balloon tip; an edit box the toolkit's standard edit
menu, with the keyboard in a text field; every other control nothing."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from monkey import Querier  # noqa: E402
from user import CHAT_CAPTION, EndToEndTest, Terminal, menus  # noqa: E402
from world import TIMEOUT, wait_until  # noqa: E402
import demorun  # noqa: E402  (tools/, on the path through world)

OWN, TOOLKIT = 'own', 'toolkit'


class RightClicks:
    """Right clicks over the windows of one process, told apart by what opens. A
    program makes its own menus without an owner window, so that X has them
    transient for the program's hidden leader; the toolkit's menu of a control
    (an edit box's) is owned by the control, so transient for the control's
    window on the screen. Every pop-up put on the screen is seen, however briefly
    it stays: a menu that opens where none should is caught even when the next
    click closes it."""

    def __init__(self, test, world, pid):
        self.test, self.world, self.d, self.pid = test, world, world.driver, pid
        self.querier = Querier(world.runtime)
        self.reference = None
        self.d.popups_mapped()

    def open(self, at, what):
        """A right click at `at`: the pop-up that opens, and whose it is."""
        before = {p.id for p in self.d.popups()}
        self.d.click(*at, button=3)
        popup = wait_until(lambda: next((p for p in menus(self.d) if p.id not in before), None),
                           message='%s: no menu opened at %r' % (what, at))
        owner = self.d.transient_for(popup)
        on_screen = any(w.id == owner for w in self.d.windows() if w.pid == self.pid)
        return popup, TOOLKIT if on_screen else OWN

    def close(self, popup, what):
        self.d.key('Escape')
        self.test.assertTrue(self.d.wait_gone(popup, TIMEOUT), '%s: Esc left the menu open' % what)

    def text_focus(self):
        """Whether the keyboard is in a text field of the program (asked of it)."""
        handles = sorted(h for h, e in self.world.window_entries().items() if e[0] == self.pid)
        return self.querier.typing_focus(self.pid, handles[0], TIMEOUT, Querier.TEXT)

    def edit_menu(self, what, at):
        """The standard edit menu of the box at `at`: the toolkit's, with the
        keyboard in that box for its commands. It becomes the reference of the
        checks for nothing that follow."""
        popup, whose = self.open(at, what)
        self.test.assertEqual(whose, TOOLKIT, '%s: not the edit box\'s standard menu' % what)
        self.test.assertTrue(self.text_focus(), '%s: a menu of the toolkit while no text field has the keyboard'
                             % what)
        self.close(popup, what)
        self.reference = (at, popup.rect, None)

    def own_menu(self, what, at):
        """The program's own menu at `at`; it becomes the reference."""
        popup, whose = self.open(at, what)
        self.test.assertEqual(whose, OWN, '%s: not the program\'s own menu' % what)
        self.reference = (at, popup.rect, None)
        return popup

    def nothing(self, what, at):
        """A right click at `at` opens no menu: the right click at the reference
        that follows (after its keys, such as those of the page that holds it)
        opens the reference's menu where it opened before, and no other pop-up
        came up between."""
        where, rect, keys = self.reference
        self.d.popups_mapped()
        self.d.click(*at, button=3)
        if keys:
            self.d.key(keys[0])
        popup, _ = self.open(where, 'the reference after %s' % what)
        mapped = menus(self.d, self.d.popups_mapped())
        self.test.assertEqual(popup.rect, rect, '%s: a menu opened at %r' % (what, at))
        self.test.assertEqual(mapped, [popup.id], '%s: a menu opened at %r and closed again' % (what, at))
        self.close(popup, what)
        if keys:
            self.d.key(keys[1])

    def sweep(self, window, cases, via=None):
        """(what, (dx, dy), kind) over `window`, offsets from its top-left corner
        (negative ones from its right or bottom edge); kind is 'edit' or None. On
        a window without an edit box the reference is the last one, reached with
        the keys `via` (there, back)."""
        x, y, w, h = self.d.window_rect(window)
        if via:
            self.reference = self.reference[:2] + (via,)
        for what, (dx, dy), kind in cases:
            at = (x + dx if dx >= 0 else x + w + dx, y + dy if dy >= 0 else y + h + dy)
            with self.test.subTest(what):
                if kind == 'edit':
                    self.edit_menu(what, at)
                else:
                    self.nothing(what, at)


# The order client's sheet, 800 by 600: the order page's input column stands at
# a fixed distance from the right edge; the lists fill the rest of their pages.
SHEET = (800, 600)
ORDER_PAGE = [
    ('客户', (-60, 57), 'edit'),
    ('a page tab', (30, 37), None),
    ('the tab row beyond the tabs', (-40, 37), None),
    ('the order list', (200, 180), None),
    ('the order list\'s heading', (150, 56), None),
    ('the order list\'s scroll bar', (300, 489), None),
    ('合约', (-80, 80), 'edit'),
    ('交易编码', (-60, 103), None),
    ('买卖', (-60, 127), None),
    ('发出委托', (-135, 246), None),
    ('a quote field, read-only', (85, 524), 'edit'),
    ('the quote group', (22, 507), None),
    ('the status field', (400, 580), None),
    ('the caption link', (38, 580), None),
    ('the page beside its controls', (-100, 380), None),
]
PAGES = {
    '2': [('the orders list', (400, 280), None), ('已成交', (40, 69), None)],
    '3': [('the deals list', (400, 280), None)],
    '5': [('the funds list', (400, 280), None)],
    '6': [('the contracts list', (400, 280), None)],
    '7': [('the pre-orders list', (400, 280), None)],
    '8': [('交易员', (-70, 68), 'edit'), ('the groups list', (30, 180), None),
          ('the batch list', (200, 180), None), ('修改', (-43, 173), None), ('向上', (117, 544), None)],
    'a': [('流水号', (110, 95), 'edit'), ('the sub-page tabs', (50, 65), None),
          ('the transfers list', (300, 280), None), ('开始日期', (115, 103), 'edit')],
    'b': [('the statement', (400, 280), 'edit'), ('打印字号', (490, 72), 'edit'),
          ('打印字号\'s arrow', (513, 72), None), ('客户号\'s arrow', (157, 72), None), ('预览', (258, 72), None)],
    'c': [('旧密码', (150, 108), 'edit'), ('the help', (150, 225), None),
          ('窗口停留时间, disabled', (450, 156), None), ('弹出窗口', (320, 83), None), ('交易密码', (40, 83), None)],
    'd': [('品种代码', (105, 110), 'edit'), ('快捷键, disabled', (105, 78), None), ('the variety list', (300, 180), None),
          ('确认', (105, 178), None)],
}
TRANSFER_PAGE = [('本地信息', (500, 90), 'edit'), ('转帐类别', (130, 113), None),
                 ('银行代码, disabled', (285, 135), None), ('the bank accounts list', (300, 300), None),
                 ('证期转帐', (105, 65), None)]
# The login dialog, from its top-left corner.
LOGIN = [('用户名', (170, 62), 'edit'), ('站点', (170, 27), None), ('密码', (170, 92), 'edit'),
         ('the keypad button', (285, 92), None), ('认证密码, disabled', (170, 126), None),
         ('记住用户名', (105, 157), None), ('确定', (140, 190), None), ('the dialog', (40, 180), None)]

# 通讯设置, from its top-left corner: the servers' addresses and ports are
# read-only edit boxes, the proxy's disabled until 使用代理服务器 is checked.
COMM = [('服务器1\'s address', (200, 64), 'edit'), ('服务器1\'s port', (340, 64), 'edit'),
        ('选择站点', (180, 27), None), ('服务器1', (30, 64), None), ('可用', (395, 64), None),
        ('the proxy\'s address, disabled', (170, 189), None), ('增加', (310, 27), None),
        ('the dialog', (100, 260), None)]
# The statement's print preview, from its top-left corner.
PREVIEW = [('the page', (800, 400), None), ('beside the page', (200, 500), None), ('the tool bar', (800, 15), None),
           ('下一页', (140, 15), None)]

# The settings tool (500 by 465): its colour and font page, its system page,
# its directory chooser.
COLOURS_PAGE = [
    ('系统颜色\'s edit', (160, 317), 'edit'),
    ('系统颜色\'s list', (160, 335), None),
    ('系统字体\'s list', (160, 395), None),
    ('the page tab', (125, 13), None),
    ('颜色方案', (150, 45), None),
    ('the chart preview', (100, 130), None),
    ('the intraday preview', (300, 130), None),
    ('the preview tabs', (200, 282), None),
    ('the colour sample', (380, 317), None),
    ('确定', (205, 445), None),
    ('the bottom panel', (80, 445), None),
    ('系统字体\'s edit', (160, 377), 'edit'),
    ('the font sample', (380, 390), 'edit'),
]
SYSTEM_PAGE = [('数据主目录', (200, 69), 'edit'), ('浏览...', (430, 69), None), ('a group', (350, 180), None),
               ('实心', (40, 294), None), ('a label', (60, 131), None),
               ('自动刷新时间', (170, 131), 'edit'), ('上海涨幅', (110, 351), 'edit')]
CHOOSER = [('the file mask', (280, 200), 'edit'), ('the folders', (60, 113), None), ('the files', (250, 133), None),
           ('the drives', (80, 200), None), ('the dialog', (80, 243), None)]


class ProgramMenusTest(EndToEndTest):
    def test_the_order_clients_pages_and_dialogs_show_the_edit_menu_in_edit_boxes_only(self):
        world = self.make_world()
        d = world.driver
        pid = world.start('consign').pid
        clicks = RightClicks(self, world, pid)
        dialog = d.wait_window(demorun.CONSIGN_LOGIN, pid=pid, timeout=TIMEOUT)
        d.activate(dialog)
        clicks.sweep(dialog, LOGIN)
        # 通讯设置 over the login dialog.
        d.click(dialog.x + 320, dialog.y + 27)
        comm = d.wait_window('通讯设置', pid=pid, timeout=TIMEOUT)
        d.activate(comm)
        clicks.sweep(comm, COMM)
        self.shot(world, 'consign-comm.png')
        d.key('Escape')
        self.assertTrue(d.wait_gone(comm, TIMEOUT), 'Esc left 通讯设置 open')
        demorun.log_in_consign(d, pid)
        sheet = d.wait_window('交易员', pid=pid, timeout=TIMEOUT, exact=False)
        sheet = d.place(sheet, 100, 100, *SHEET)
        wait_until(lambda: d.window_rect(sheet)[2:] == SHEET, message='the sheet did not take its new size')
        d.activate(sheet)
        clicks.sweep(sheet, ORDER_PAGE)
        order_page = clicks.reference
        for key, cases in PAGES.items():
            d.activate(sheet)
            d.key('alt+' + key)
            # A page without an edit box takes one of the order page as the
            # reference.
            if not cases[0][2]:
                clicks.reference = order_page
            clicks.sweep(sheet, cases, via=None if cases[0][2] else ('alt+1', 'alt+' + key))
            self.shot(world, 'consign-page-%s.png' % key)
        # The statement's print preview: 查询 fills the statement, 预览 shows it.
        x, y, _, _ = d.window_rect(sheet)
        d.key('alt+b')
        d.click(x + 201, y + 72)
        wait_until(lambda: d.ink_lines((x + 20, y + 100, 700, 100)), message='查询 brought no statement')
        d.click(x + 258, y + 72)
        preview = d.wait_window('打印预览', pid=pid, timeout=TIMEOUT)
        d.activate(preview)
        # It has no edit box to compare with: right clicks over it, then its 关闭,
        # which a menu opened on the way would take; no pop-up came up meanwhile.
        px, py, _, _ = d.window_rect(preview)
        d.popups_mapped()
        for what, (dx, dy), _ in PREVIEW:
            d.click(px + dx, py + dy, button=3)
        self.shot(world, 'consign-preview.png')
        d.click(px + 323, py + 15)
        self.assertTrue(d.wait_gone(preview, TIMEOUT), 'the print preview stayed after its 关闭')
        self.assertEqual(menus(d, d.popups_mapped()), [], 'a menu opened over the print preview')
        # The positions list shows its balloon tip at the point of a right click,
        # and no menu.
        d.activate(sheet)
        d.key('alt+4')
        x, y, _, _ = d.window_rect(sheet)
        at = (x + 400, y + 280)
        d.click(*at, button=3)
        wait_until(lambda: [w for w in d.windows() if w.pid == pid and (w.x, w.y) == at],
                   message='no balloon tip at the right click on the positions list')
        self.shot(world, 'consign-balloon.png')
        clicks.reference = order_page
        clicks.sweep(sheet, [('the positions list', (400, 280), None)], via=('alt+1', 'alt+4'))
        # 转帐 has no key: its tab, the ninth.
        d.click(x + 437, y + 39)
        clicks.sweep(sheet, TRANSFER_PAGE)
        self.shot(world, 'consign-transfer.png')
        d.close_window(sheet)
        box = d.wait_window('确认', pid=pid, timeout=TIMEOUT)
        d.activate(box)
        d.key('Return')
        world.wait_ended(pid, what='the order client')

    def test_the_chat_transcript_shows_its_own_menu_whose_items_and_keys_work_and_nothing_else_has_one(self):
        world = self.chat_world()
        lumon = Terminal(world)
        lumon.login()
        d = world.driver
        pid = world.wait_program('chatdesk')
        world.chat.log.wait_for(lambda e: e.get('dir') == 'in' and e.get('name') == 'login', what='the chat login')
        lumon.online_support()
        chat = d.wait_window(CHAT_CAPTION + ' - demo', timeout=TIMEOUT)
        d.activate(chat)
        x, y, w, h = d.window_rect(chat)
        wait_until(lambda: d.ink_lines((x + w - 170, y + 90, 150, 100)), message='the online list stays empty')
        transcript = (x + 10, y + 70, w * 2 // 3 - 20, h - 190)
        wait_until(lambda: d.ink_lines(transcript), message='the transcript is empty')
        clicks = RightClicks(self, world, pid)
        at = (x + w // 3, y + h // 2)

        # Its menu: 复制 (greyed: nothing is selected), 全选 and 清屏.
        menu = clicks.own_menu('the transcript', at)
        self.shot(world, 'chat-transcript-menu.png')
        # 全选(&A), then 复制(&C) from the menu again: the clipboard holds the text.
        d.key('a')
        self.assertTrue(d.wait_gone(menu, TIMEOUT), '全选 left the menu open')
        menu = clicks.own_menu('the transcript', at)
        d.key('c')
        self.assertTrue(d.wait_gone(menu, TIMEOUT), '复制 left the menu open')
        copied = wait_until(lambda: (lambda t: t if t and '成功连接至服务器' in t else None)(d.clipboard_text()),
                            message='复制 copied no transcript')
        # The menu's keys in the transcript: Ctrl+A and Ctrl+C copy it as well,
        # after something else went to the clipboard from the input box.
        d.click(x + w // 3, y + h - 60)
        d.type_text('hello')
        d.key('ctrl+a')
        d.key('ctrl+c')
        wait_until(lambda: d.clipboard_text() == 'hello', message='Ctrl+C in the input box copied nothing')
        d.click(*at)
        d.key('ctrl+a')
        d.key('ctrl+c')
        wait_until(lambda: d.clipboard_text() == copied, message='Ctrl+A, Ctrl+C in the transcript copied nothing')

        # 清屏(&E) empties the transcript.
        menu = clicks.own_menu('the transcript', at)
        d.key('e')
        self.assertTrue(d.wait_gone(menu, TIMEOUT), '清屏 left the menu open')
        wait_until(lambda: not d.ink_lines(transcript), message='清屏 left the transcript as it was')
        self.shot(world, 'chat-cleared.png')

        # Every other control: the input box and the search box have the edit
        # menu, the rest nothing.
        clicks.close(clicks.own_menu('the transcript', at), 'the transcript')
        clicks.sweep(chat, [
            ('the transcript\'s heading', (w // 3, 56), None),
            ('在线列表', (-110, 77), None),
            ('the search button', (-17, 52), None),
            ('发送', (-253, -19), None),
            ('the status bar', (150, -19), None),
            ('the menu bar', (35, 33), None),
            ('the menu bar beyond its items', (w // 2, 33), None),
            ('the caption', (w // 2, 12), None),
            ('the online list', (-150, 105), None),
            ('the online list below its users', (-150, -100), None),
            ('最近联系', (-110, -19), None),
            ('the search box', (-120, 52), 'edit'),
            ('the input box', (w // 3, -60), 'edit'),
        ])
        self.shot(world, 'chat-swept.png')


    def test_the_settings_tool_shows_the_edit_menu_in_its_edit_boxes_only(self):
        world = self.make_world()
        d = world.driver
        pid = world.start('toolpick').pid
        tool = d.wait_window('ConfigTool', pid=pid, timeout=TIMEOUT)
        tool = d.place(tool, 100, 100, 500, 465)
        d.activate(tool)
        clicks = RightClicks(self, world, pid)
        clicks.sweep(tool, COLOURS_PAGE)
        self.shot(world, 'toolpick-colours.png')
        x, y, _, _ = d.window_rect(tool)
        d.click(x + 375, y + 13)
        clicks.sweep(tool, SYSTEM_PAGE)
        self.shot(world, 'toolpick-system.png')
        d.click(x + 430, y + 69)
        chooser = d.wait_window('路径选择', pid=pid, timeout=TIMEOUT)
        d.activate(chooser)
        clicks.sweep(chooser, CHOOSER)
        self.shot(world, 'toolpick-chooser.png')
        d.key('Escape')
        self.assertTrue(d.wait_gone(chooser, TIMEOUT))
        d.close_window(tool)
        world.wait_ended(pid, what='the settings tool')


if __name__ == '__main__':
    unittest.main()
