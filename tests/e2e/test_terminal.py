#!/usr/bin/python3
"""End-to-end journeys through the terminal's own windows: the alarm dialogs over
the alarm list with the keyboard wizard beside them, and a firing alarm while the
user types into another program."""

import ctypes
import ctypes.util
import os
import shutil
import struct
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from user import WIZARD, EndToEndTest, Terminal, stacked_over, wait_menu  # noqa: E402
from world import TIMEOUT, control, wait_until  # noqa: E402
import demorun  # noqa: E402
import mkinstall  # noqa: E402
import procs  # noqa: E402

# A stock of the demo's first market, as typed into the keyboard wizard.
STOCK_CODE = '600000'
# CFG/ALARM.SET: the magic and a flags word, then 48-byte alarms whose upper
# price limit is the float at offset 28.
ALARM_HEAD = 10
ALARM_SIZE = 48
# The rows of the default page's quote list (the first market in its order) and
# the data server's frame type of a company text request.
LIST_CODES = [code for code, *_ in mkinstall.SH_INDEXES + mkinstall.SH_STOCKS]
BASE_TEXT = 21


class BellWatch:
    """The X server's bell as the desktop hears it: the XKB bell notifications of
    a display, counted as they come."""

    XKB_USE_CORE_KBD = 0x100
    XKB_BELL_NOTIFY = 8
    XKB_BELL_NOTIFY_MASK = 1 << XKB_BELL_NOTIFY

    def __init__(self, display):
        self.x = x = ctypes.cdll.LoadLibrary(ctypes.util.find_library('X11'))
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XkbQueryExtension.argtypes = [ctypes.c_void_p] + [ctypes.POINTER(ctypes.c_int)] * 5
        x.XkbSelectEvents.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_ulong, ctypes.c_ulong]
        x.XPending.argtypes = [ctypes.c_void_p]
        x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
        x.XFlush.argtypes = [ctypes.c_void_p]
        x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.display = x.XOpenDisplay(display.encode())
        if not self.display:
            raise AssertionError('cannot open the display %s' % display)
        opcode, event, error, major, minor = (ctypes.c_int() for _ in range(5))
        major.value, minor.value = 1, 0
        if not x.XkbQueryExtension(self.display, ctypes.byref(opcode), ctypes.byref(event), ctypes.byref(error),
                                   ctypes.byref(major), ctypes.byref(minor)):
            raise AssertionError('the display has no XKB extension')
        self.event = event.value
        x.XkbSelectEvents(self.display, self.XKB_USE_CORE_KBD, self.XKB_BELL_NOTIFY_MASK, self.XKB_BELL_NOTIFY_MASK)
        x.XFlush(self.display)
        self.rings = 0

    def count(self):
        """The bells rung since the watch began."""
        event = ctypes.create_string_buffer(192)
        while self.x.XPending(self.display):
            self.x.XNextEvent(self.display, event)
            # XkbAnyEvent: int type, unsigned long serial, Bool send_event,
            # Display *display, Time time, int xkb_type.
            kind = struct.unpack_from('i', event.raw, 0)[0]
            xkb_type = struct.unpack_from('i', event.raw, 40)[0]
            if kind == self.event and xkb_type == self.XKB_BELL_NOTIFY:
                self.rings += 1
        return self.rings

    def close(self):
        self.x.XCloseDisplay(self.display)


def alarm_uppers(world):
    with open(os.path.join(world.root, 'CFG', 'ALARM.SET'), 'rb') as f:
        data = f.read()
    return [struct.unpack_from('<f', data, at + 28)[0]
            for at in range(ALARM_HEAD, len(data) - ALARM_SIZE + 1, ALARM_SIZE)]


def alarm_stocks(world):
    """The (market, stock index) of each alarm in CFG/ALARM.SET."""
    with open(os.path.join(world.root, 'CFG', 'ALARM.SET'), 'rb') as f:
        data = f.read()
    return [struct.unpack_from('<HH', data, at + 20)
            for at in range(ALARM_HEAD, len(data) - ALARM_SIZE + 1, ALARM_SIZE)]


def pointer(d):
    """Where the mouse pointer is on the screen."""
    root, child = ctypes.c_ulong(), ctypes.c_ulong()
    x, y, wx, wy, mask = (ctypes.c_int() for _ in range(5))
    d.x11.XQueryPointer(d.dpy, ctypes.c_ulong(d.root), ctypes.byref(root), ctypes.byref(child),
                        ctypes.byref(x), ctypes.byref(y), ctypes.byref(wx), ctypes.byref(wy),
                        ctypes.byref(mask))
    return x.value, y.value


def base_texts(world):
    """The codes of the stocks whose company text the terminal asked for, oldest first."""
    return [code for e in world.data.log.find(lambda e: e.get('type') == BASE_TEXT)
            for code in LIST_CODES if code.encode().hex() in e['hex']]


def light_pixels(d, rect, level=150):
    """How many pixels in `rect` are light grey or white (text on a dark chart)."""
    w, h, rgb = d.grab(rect)
    return sum(1 for i in range(0, 3 * w * h, 3) if min(rgb[i], rgb[i + 1], rgb[i + 2]) > level)


def label_ink(d, rect):
    """How many pixels in `rect` have the light grey of the K-line chart's quote
    block captions (the demo theme's label colour, #c0c0c0)."""
    w, h, rgb = d.grab(rect)
    return sum(1 for i in range(0, 3 * w * h, 3) if rgb[i:i + 3] == b'\xc0\xc0\xc0')


def highlighted_rows(d, rect):
    """The band of screen rows in `rect` that the quote list's current row fills
    (its navy ground covers most of each row), as (top, bottom) or None."""
    w, h, rgb = d.grab(rect)

    def navy(i):
        return rgb[i + 2] >= 100 and rgb[i] < 60 and rgb[i + 1] < 60
    rows = [y for y in range(h) if sum(navy(3 * (y * w + x)) for x in range(w)) > w // 2]
    if not rows:
        return None
    return rect[1] + rows[0], rect[1] + rows[-1] + 1


def window_manager(test, world):
    """A window manager on the world's screen (openbox), started when none runs:
    it stacks, owns and focuses windows as a desktop does."""
    d = world.driver
    if d._property(d.root, '_NET_SUPPORTING_WM_CHECK')[0]:
        return
    if not shutil.which('openbox'):
        test.skipTest('openbox is not installed (scripts/setup installs it)')
    wm = subprocess.Popen(['openbox', '--sm-disable'], env=world.env,
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    # It ends with the world's servers, after the world's last picture.
    world.servers.append(type('WindowManager', (), {'stop': lambda self: procs.stop(wm)})())
    wait_until(lambda: d._property(d.root, '_NET_SUPPORTING_WM_CHECK')[0],
               message='the window manager did not start')


class TerminalTest(EndToEndTest):
    def alarm_list(self, lumon):
        """工具 > 预警设置: the alarm list "预警系统"."""
        d = lumon.d
        lumon.menu_command(-2, ['s'])
        return d.wait_window('预警系统', pid=lumon.pid, timeout=TIMEOUT)

    def add_button(self, d, window):
        """添加: the first caption of the alarm list's tool bar (below its menu bar)."""
        x, y, w, h = d.window_rect(window)
        lines = wait_until(lambda: (lambda found: found if len(found) >= 2 else None)(
            d.ink_lines((x, y, w, 60))), message='no menu bar and tool bar in the alarm list')
        top, bottom = lines[1]
        left, right = d.ink_clusters((x, top, w, bottom - top))[0]
        return (left + right) // 2, (top + bottom) // 2

    def logged_in_on_a_desktop(self):
        """A world with a window manager and the terminal logged in: the world, the
        terminal and the driver."""
        world = self.chat_world()
        window_manager(self, world)
        lumon = Terminal(world)
        lumon.login()
        return world, lumon, world.driver

    def test_an_alarm_limit_is_typed_into_the_alarm_editor_and_the_wizard_stays_shut(self):
        world, lumon = self.logged_in()
        d = world.driver
        alarms = len(alarm_uppers(world))
        listing = self.alarm_list(lumon)
        d.activate(listing)
        d.click(*self.add_button(d, listing))
        # The stock chooser takes its stock from the keyboard wizard.
        chooser = d.wait_window('选择商品', pid=lumon.pid, timeout=TIMEOUT)
        d.save_png(os.path.join(world.dir, 'alarm-chooser.png'))
        d.activate(chooser)
        d.type_text(STOCK_CODE[0])
        wizard = d.wait_window(WIZARD, pid=lumon.pid, timeout=TIMEOUT)
        wait_until(lambda: d.has_focus(wizard), message='the keyboard wizard did not get the keyboard')
        d.type_text(STOCK_CODE[1:])
        d.key('Return')
        self.assertTrue(d.wait_gone(chooser, TIMEOUT), 'the stock chooser stayed')
        # The editor: 价格上限 ticked, its box clicked, the limit typed there.
        editor = d.wait_window('修改预警条件', pid=lumon.pid, timeout=TIMEOUT)
        d.activate(editor)
        d.click_in(editor, 26, 48)
        d.click_in(editor, 175, 47)
        d.type_text('26.08')
        d.save_png(os.path.join(world.dir, 'alarm-editor.png'))
        self.assertIsNone(d.find_window(WIZARD, pid=lumon.pid), 'a typed limit opened the keyboard wizard')
        d.key('Return')
        self.assertTrue(d.wait_gone(editor, TIMEOUT), 'the alarm editor stayed open')
        self.assertIsNone(d.find_window(WIZARD, pid=lumon.pid))
        d.save_png(os.path.join(world.dir, 'alarm-list.png'))
        # The terminal's close keeps the alarm with its limit.
        lumon.close()
        world.wait_ended(lumon.pid, what='lumon')
        uppers = alarm_uppers(world)
        self.assertEqual(len(uppers), alarms + 1)
        self.assertIn(struct.unpack('<f', struct.pack('<f', 26.08))[0], uppers)
        # The alarm is on the stock whose whole code was typed, its first
        # character included (the one typed over the chooser).
        self.assertEqual(alarm_stocks(world)[uppers.index(struct.unpack('<f', struct.pack('<f', 26.08))[0])],
                         (0, LIST_CODES.index(STOCK_CODE)))

    def test_the_stock_chooser_of_the_alarm_list_opens_above_it(self):
        world, lumon, d = self.logged_in_on_a_desktop()
        listing = self.alarm_list(lumon)
        d.activate(listing)
        d.click(*self.add_button(d, listing))
        chooser = d.wait_window('选择商品', pid=lumon.pid, timeout=TIMEOUT)
        d.save_png(os.path.join(world.dir, 'chooser-over-list.png'))
        ids = [w.id for w in d.windows()]
        self.assertGreater(ids.index(chooser.id), ids.index(listing.id),
                           'the stock chooser opened under the always-on-top alarm list')
        # It answers at once: Esc closes it, and the list goes on.
        d.activate(chooser)
        d.key('Escape')
        self.assertTrue(d.wait_gone(chooser, TIMEOUT), 'the stock chooser stayed')

    def test_with_the_alarm_list_open_the_wizard_and_the_page_dialog_open_above_it(self):
        world, lumon, d = self.logged_in_on_a_desktop()
        listing = self.alarm_list(lumon)
        # A code typed into the frame: the wizard shows above the list and keeps
        # every character, the first (which called it up) included.
        asked = len(lumon.asked_about('600004'))
        d.activate(lumon.frame)
        d.type_text('6')
        wizard = d.wait_window(WIZARD, pid=lumon.pid, timeout=TIMEOUT)
        wait_until(lambda: d.has_focus(wizard), message='the keyboard wizard did not get the keyboard')
        ids = [w.id for w in d.windows()]
        self.assertGreater(ids.index(wizard.id), ids.index(listing.id), 'the wizard opened under the alarm list')
        d.type_text('00004')
        d.key('Return')
        wait_until(lambda: len(lumon.asked_about('600004')) > asked,
                   message='the code typed into the wizard did not open 600004')
        lumon.dismiss_wizard()
        # 页面管理 > 另存页面: the page dialog shows above the list.
        d.activate(lumon.frame)
        lumon.menu_command(1, ['a'])
        dialog = d.wait_window('页面管理', pid=lumon.pid, timeout=TIMEOUT)
        d.save_png(os.path.join(world.dir, 'page-dialog-over-list.png'))
        ids = [w.id for w in d.windows()]
        self.assertGreater(ids.index(dialog.id), ids.index(listing.id), 'the page dialog opened under the alarm list')
        d.activate(dialog)
        d.key('Escape')
        self.assertTrue(d.wait_gone(dialog, TIMEOUT), 'the page dialog stayed after Esc')

    def test_a_firing_alarm_shows_on_top_and_leaves_the_keyboard_to_the_order_client(self):
        world, lumon, d = self.logged_in_on_a_desktop()
        consign = world.start('consign')
        dialog = d.wait_window(demorun.CONSIGN_LOGIN, pid=consign.pid, timeout=TIMEOUT)
        # The user clicks into the password box (the window manager gives consign
        # the keyboard) and starts typing.
        d.click(dialog.x + demorun.CONSIGN_PASSWORD[0] * dialog.width // demorun.CONSIGN_UNITS[0],
                dialog.y + demorun.CONSIGN_PASSWORD[1] * dialog.height // demorun.CONSIGN_UNITS[1])
        wait_until(lambda: d.has_focus(dialog), message='consign\'s login did not get the keyboard')
        d.type_text('123')
        # The pointer rests over the terminal's window meanwhile (the terminal
        # sees it there later than the keys typed into consign).
        x, y, w, h = d.window_rect(lumon.frame)
        d.move(x + w // 4, y + h // 2)
        d.move(x + w // 4 + 10, y + h // 2 + 10)
        # The demo's first waiting alarm is on 600000 above a price today's quote
        # has not reached: a quote far above it fires it.
        control(world.data, {'cmd': 'quote', 'market': 0, 'code': '600000', 'last': 9000000,
                             'tick': True, 'to': 'all'})
        fired = d.wait_window('预警系统', pid=lumon.pid, timeout=TIMEOUT)
        d.save_png(os.path.join(world.dir, 'fired-alarm.png'))
        ids = [w.id for w in d.windows()]
        self.assertEqual(ids[-1], fired.id, 'the fired-alarm window is not on top')
        self.assertTrue(d.has_focus(dialog), 'the fired-alarm window took the keyboard from consign')
        d.type_text('456')
        self.assertIsNone(d.find_window(WIZARD, pid=lumon.pid), 'the password went to lumon\'s wizard')

    def test_an_alarm_fired_at_the_start_leaves_consigns_login_its_clicks_and_keys(self):
        # The demo's sequence: an alarm that fires as the quotes come in after
        # lumon's login, then consign started and its trader's password typed.
        world, lumon, d = self.logged_in_on_a_desktop()
        control(world.data, {'cmd': 'quote', 'market': 0, 'code': '600000', 'last': 9000000,
                             'tick': True, 'to': 'all'})
        fired = d.wait_window('预警系统', pid=lumon.pid, timeout=TIMEOUT)
        consign = world.start('consign')
        dialog = d.wait_window(demorun.CONSIGN_LOGIN, pid=consign.pid, timeout=TIMEOUT)
        wait_until(lambda: d.has_focus(dialog), message='consign\'s login did not get the keyboard')
        # The always-on-top alarm window covers the login's password box only
        # while lumon is the active program.
        wait_until(lambda: stacked_over(d, dialog, fired),
                   message='the alarm window stayed above consign\'s login')
        d.save_png(os.path.join(world.dir, 'login-over-alarm.png'))
        ok = demorun.fill_consign_login(d, dialog, demorun.TRADER_PASSWORD)
        self.assertTrue(d.has_focus(dialog), 'the click into the password box took the keyboard from consign')
        self.assertIsNone(d.find_window(WIZARD, pid=lumon.pid), 'the password went to lumon\'s wizard')
        d.click(*ok)
        self.assertTrue(d.wait_gone(dialog, TIMEOUT), 'consign\'s login did not take the password')
        self.assertIsNone(d.find_window(WIZARD, pid=lumon.pid))
        # consign makes its sheet only after the login's last answers; a sheet
        # that comes after the user is back in lumon is raised over it by the
        # window manager, as a new window is.
        d.wait_window('交易员', pid=consign.pid, timeout=TIMEOUT, exact=False)
        # Back in lumon, its alarm window is on top again.
        d.activate(lumon.frame)
        wait_until(lambda: d.windows()[-1].id == fired.id, message='the alarm window is not on top in lumon')

    def test_a_sheet_that_comes_after_the_user_went_back_to_lumon_leaves_the_keys_there(self):
        # consign's login waits on a slow gateway; meanwhile the user clicks back
        # into lumon and types a stock code. The sheet that comes as the login
        # ends shows, but the rest of the code still goes into lumon's wizard.
        world, lumon, d = self.logged_in_on_a_desktop()
        consign = world.start('consign')
        dialog = d.wait_window(demorun.CONSIGN_LOGIN, pid=consign.pid, timeout=TIMEOUT)
        ok = demorun.fill_consign_login(d, dialog, demorun.TRADER_PASSWORD)
        self.addCleanup(world.gateway.resume)
        world.gateway.pause()
        d.click(*ok)
        x, y, w, h = d.window_rect(lumon.frame)
        d.click(x + w * 3 // 4, y + h * 3 // 4)
        wait_until(lambda: d.has_focus(lumon.frame), message='the click did not give lumon the keyboard')
        asked = len(lumon.asked_about('600004'))
        d.type_text('6')
        wizard = d.wait_window(WIZARD, pid=lumon.pid, timeout=TIMEOUT)
        wait_until(lambda: d.has_focus(wizard), message='the keyboard wizard did not get the keyboard')
        d.type_text('0000')
        world.gateway.resume()
        sheet = d.wait_window('交易员', pid=consign.pid, timeout=TIMEOUT, exact=False)
        d.wait_for_window_manager()
        d.save_png(os.path.join(world.dir, 'sheet-behind-the-user.png'))
        self.assertFalse(d.has_focus(sheet), 'consign\'s sheet took the keyboard from lumon\'s wizard')
        d.type_text('4')
        d.key('Return')
        wait_until(lambda: len(lumon.asked_about('600004')) > asked,
                   message='the code typed into the wizard did not open 600004')

    def test_the_k_line_chart_takes_its_keys_after_a_click(self):
        world, lumon, d = self.logged_in_on_a_desktop()
        x, y, w, h = d.window_rect(lumon.frame)
        # The default page's K-line chart fills the lower right; its period is
        # named in the corner right of its time axis.
        period = (x + w - 237, y + h - 38, 40, 14)
        wait_until(lambda: len(set(d.grab(period)[2])) > 1, message='no period name in the K-line chart')
        daily = d.grab(period)
        d.click(x + w * 2 // 3, y + h * 3 // 4)
        # End puts the cursor on the last bar and the pointer there; Left steps
        # the cursor, and the pointer with it, one bar back.
        d.key('End')
        last = wait_until(lambda: (lambda p: p if p[0] > x + w * 2 // 3 + 20 else None)(pointer(d)),
                          message='End did not move the cursor to the last bar')
        d.key('Left')
        wait_until(lambda: pointer(d)[0] < last[0], message='Left did not step the cursor back')
        # Up and Down zoom; F8 steps to the next period.
        for key in ('Up', 'Down', 'F8'):
            d.key(key)
        wait_until(lambda: d.grab(period) != daily, message='F8 did not step the period')
        d.save_png(os.path.join(world.dir, 'kline-weekly.png'))

    def no_notice(self, lumon):
        """The server's online notice, which the terminal shows a few minutes after
        its start, answered when it is up, so that keys meant for the frame reach it."""
        if lumon.d.find_window('在线通知', pid=lumon.pid):
            lumon.confirm('在线通知')
            lumon.d.activate(lumon.frame)

    def test_the_row_made_current_by_a_click_or_a_key_is_the_one_the_tool_bar_acts_on(self):
        world, lumon, d = self.logged_in_on_a_desktop()
        x, y, w, h = d.window_rect(lumon.frame)
        # The quote list fills the left of the default page; its first row, the
        # page's stock, is current: its band gives the rows' height.
        band = (x + 103, y + 40, 500, h - 80)
        first = wait_until(lambda: highlighted_rows(d, band), message='no current row in the quote list')
        pitch = first[1] - first[0]

        def row_at(n):
            return first[0] + (n - 1) * pitch

        def current_is(n):
            at = highlighted_rows(d, band)
            return at is not None and abs(at[0] - row_at(n)) <= 1

        def text_asked(row):
            asked = len(base_texts(world))
            self.no_notice(lumon)
            lumon.tool_button(5)  # 背景资料
            code = LIST_CODES[row - 1]
            wait_until(lambda: code in base_texts(world)[asked:],
                       message='背景资料 did not show the current row\'s stock %s' % code)
            # Esc right after the text replaced the list steps back to it, on its stock.
            self.no_notice(lumon)
            d.key('Escape')
            wait_until(lambda: current_is(row), message='Esc after 背景资料 did not step back to the list')

        # A click on a row of the list while the K-line pane is active makes the
        # list active and the row current; the row below, reached by Down, is
        # then as current as a clicked one.
        def click_row(n):
            d.click(x + w * 2 // 3, y + h * 3 // 4)
            d.click(x + 150, row_at(n) + pitch // 2)
            wait_until(lambda: current_is(n), message='the clicked row %d did not become current' % n)

        click_row(9)
        self.no_notice(lumon)
        d.key('Down')
        wait_until(lambda: current_is(10), message='Down did not move the current row')
        d.save_png(os.path.join(world.dir, 'keyed-row.png'))
        text_asked(10)
        # Back on the list, another row clicked.
        click_row(6)
        text_asked(6)

    def test_esc_steps_back_the_pane_clicked_active_and_a_view_that_replaced_another(self):
        world, lumon, d = self.logged_in_on_a_desktop()
        x, y, w, h = d.window_rect(lumon.frame)
        lower, upper = (x + w * 2 // 3, y + h * 3 // 4), (x + w * 2 // 3, y + h // 4)
        # The first character of a K-line chart's period name, right of its time
        # axis, at the foot of the lower and of the upper pane of the right half
        # (an intraday chart's time axis ends left of it); the column above them
        # in the upper pane, the K-line chart's price axis, where a click on the
        # chart shows its quote block.
        lower_period = (x + w - 235, y + h - 40, 9, 16)
        upper_period = (x + w - 235, y + h // 2 - 6, 9, 16)
        upper_block = (x + w - 240, y + 60, 66, h // 2 - 120)

        def chart(period):
            # The period's name is light grey; an intraday chart has only its
            # dark red frame lines there, the company text nothing.
            return light_pixels(d, period) > 5

        def block_shown():
            return label_ink(d, upper_block) > 300

        def key(name):
            self.no_notice(lumon)
            d.key(name)

        wait_until(lambda: chart(lower_period), message='no K-line chart in the lower pane')
        # F11 puts the company text in place of the lower chart; Esc steps back.
        d.click(*lower)
        key('F11')
        wait_until(lambda: not chart(lower_period), message='F11 did not show the company text')
        d.save_png(os.path.join(world.dir, 'company-text.png'))
        key('Escape')
        wait_until(lambda: chart(lower_period), message='Esc right after F11 did not step back to the chart')
        # The company text below again, a K-line chart above (F5 on the intraday
        # chart); the text is clicked into, then the chart above.
        key('F11')
        wait_until(lambda: not chart(lower_period), message='F11 did not show the company text')
        d.click(*upper)
        # A K-line chart reloads whenever its history or ticks come in, and at its
        # first quote after each refresh (every 30 s); a reload takes the quote
        # block away. The market is held still (the data server paused) from here
        # to the journey's end, so that the block it sees is the one
        # its click showed; what the terminal received before is handled before
        # the chart F5 brings is drawn.
        world.data.pause()
        self.addCleanup(world.data.resume)
        key('F5')
        wait_until(lambda: chart(upper_period), message='F5 did not show a K-line chart above')
        d.click(*lower)
        # A click on the chart shows or hides its quote block: once it has, the
        # click has reached the chart and made its pane the active one.
        before = block_shown()
        d.click(*upper)
        wait_until(lambda: block_shown() != before, message='the click did not reach the chart above')
        d.save_png(os.path.join(world.dir, 'chart-over-text.png'))
        # Esc hides the quote block when it is shown, then steps the clicked pane
        # back (to its intraday chart); the text below stays.
        if block_shown():
            key('Escape')
            wait_until(lambda: not block_shown(), message='Esc did not hide the quote block of the clicked chart')
            self.assertTrue(chart(upper_period), 'one Esc both hid the quote block and stepped back')
            self.assertFalse(chart(lower_period), 'Esc stepped the company text back')
        key('Escape')
        wait_until(lambda: not chart(upper_period), message='Esc did not reach the clicked chart')
        self.assertFalse(chart(lower_period), 'Esc stepped the company text back')
        d.save_png(os.path.join(world.dir, 'stepped-back.png'))

    @staticmethod
    def chart_tools(lumon):
        """The tool bar's buttons with a row of the quote list clicked, then with
        the K-line chart clicked, which adds 技术分析 and 画线 to them."""
        d = lumon.d
        x, y, w, h = d.window_rect(lumon.frame)
        d.click(x + w // 4, y + 200)  # a row of the quote list
        listed = wait_until(lambda: lumon.bars()[1], message='no tool bar')
        d.click(x + w * 2 // 3, y + h * 3 // 4)
        charted = wait_until(lambda: (lambda b: b if len(b) >= len(listed) + 2 else None)(lumon.bars()[1]),
                             message='the tool bar did not take the K-line chart\'s tools')
        return listed, charted

    def test_the_tool_bar_follows_the_active_pane_and_the_line_tool_box_stays_above_the_frame(self):
        world, lumon, d = self.logged_in_on_a_desktop()
        x, y, w, h = d.window_rect(lumon.frame)
        listed, charted = self.chart_tools(lumon)
        d.save_png(os.path.join(world.dir, 'chart-tools.png'))
        # 画线 (after 后退 闪电图 K线图 起始页 新闻 背景资料 技术分析) opens the
        # floating line tool box, which a click into the chart leaves above the frame.
        left, right, row = charted[7]
        d.click((left + right) // 2, row)
        box = d.wait_window('画线', pid=lumon.pid, timeout=TIMEOUT)
        d.click(x + w * 2 // 3 - 40, y + h * 3 // 4 - 40)
        d.save_png(os.path.join(world.dir, 'line-tools.png'))
        ids = [v.id for v in d.windows()]
        self.assertIn(box.id, ids, 'the line tool box went away')
        self.assertGreater(ids.index(box.id), ids.index(lumon.frame.id), 'the line tool box went behind the frame')
        # The quote list clicked again: the chart's tools leave the tool bar.
        d.click(x + w // 4, y + 200)
        wait_until(lambda: len(lumon.bars()[1]) == len(listed), message='the chart\'s tools stayed')

    def test_a_text_typed_into_the_text_dialog_keeps_its_spaces(self):
        world, lumon, d = self.logged_in_on_a_desktop()
        x, y, w, h = d.window_rect(lumon.frame)
        _, charted = self.chart_tools(lumon)
        # 画线, then 文字 (the last button of the box's sixth row), then a
        # point of the chart: the text dialog asks for the text.
        left, right, row = charted[7]
        d.click((left + right) // 2, row)
        box = d.wait_window('画线', pid=lumon.pid, timeout=TIMEOUT)
        d.click_in(box, 52 + 12, 130 + 12)
        d.click(x + w * 2 // 3 - 60, y + h * 3 // 4 - 60)
        dialog = d.wait_window('请输入文字', pid=lumon.pid, timeout=TIMEOUT)
        d.activate(dialog)
        d.type_text('buy here')
        d.save_png(os.path.join(world.dir, 'text-dialog.png'))
        self.assertIsNone(d.find_window('热键说明', pid=lumon.pid), 'the space opened the hot-key help')
        d.key('Return')
        self.assertTrue(d.wait_gone(dialog, TIMEOUT), 'the text dialog stayed open')
        self.assertIsNone(d.find_window('热键说明', pid=lumon.pid))
        d.save_png(os.path.join(world.dir, 'text-drawn.png'))
        # The chart keeps the text as typed among its drawn lines.
        lumon.close()
        world.wait_ended(lumon.pid, what='lumon')
        kept = []
        for folder, _, files in os.walk(world.root):
            for name in files:
                with open(os.path.join(folder, name), 'rb') as f:
                    data = f.read()
                if b'buy' in data and (b'buy here' in data or b'buyhere' in data):
                    kept.append(data)
        self.assertTrue(kept, 'the text was not kept')
        self.assertTrue(all(b'buy here' in data for data in kept), 'the text lost its space')

    def test_the_cross_variety_chooser_takes_its_stock_from_the_wizard(self):
        world, lumon, d = self.logged_in_on_a_desktop()
        x, y, w, h = d.window_rect(lumon.frame)
        # The price pane of the K-line chart (lower right): its menu ends with
        # 跨品种分析, 画线工具, 变换周期 and 除权状态.
        price = (x + w * 2 // 3, y + h * 3 // 4 - 80)
        d.click(*price)
        d.click(*price, button=3)
        wait_menu(d, what='the chart menu')
        d.key('Up', 'Up', 'Up', 'Up', 'Return')
        chooser = d.wait_window('跨品种分析选择', pid=lumon.pid, timeout=TIMEOUT)
        d.activate(chooser)
        d.type_text(STOCK_CODE[0])
        wizard = d.wait_window(WIZARD, pid=lumon.pid, timeout=TIMEOUT)
        wait_until(lambda: d.has_focus(wizard), message='the keyboard wizard did not get the keyboard')
        d.type_text(STOCK_CODE[1:])
        d.save_png(os.path.join(world.dir, 'cross-variety-wizard.png'))
        d.key('Return')
        # The wizard's stock goes into the chooser, which closes with it.
        self.assertTrue(d.wait_gone(chooser, TIMEOUT), 'the chooser did not take the wizard\'s stock')
        self.assertIsNone(d.find_window(WIZARD, pid=lumon.pid))
        d.save_png(os.path.join(world.dir, 'cross-variety.png'))

    def test_the_hot_key_help_closes_with_enter(self):
        world, lumon, d = self.logged_in_on_a_desktop()
        d.activate(lumon.frame)
        d.key('space')
        helper = d.wait_window('热键说明', pid=lumon.pid, timeout=TIMEOUT)
        d.save_png(os.path.join(world.dir, 'hot-keys.png'))
        d.activate(helper)
        d.key('Return')
        self.assertTrue(d.wait_gone(helper, TIMEOUT), 'Enter left the hot-key help open')


    def test_a_column_more_than_the_sixteen_rings_the_desktops_bell(self):
        world, lumon, d = self.logged_in_on_a_desktop()
        bell = BellWatch(world.env['DISPLAY'])
        self.addCleanup(bell.close)
        x, y, w, h = d.window_rect(lumon.frame)
        # The quote list active, then 工具 > 编辑栏目 for its columns.
        d.click(x + 150, y + h // 2)
        lumon.menu_command(-2, ['e'])
        editor = d.wait_window('编辑栏目', pid=lumon.pid, timeout=TIMEOUT)
        ex, ey, _, _ = d.window_rect(editor)
        # "<--" takes the first column not shown until the table holds sixteen;
        # one more is refused with the bell.
        rung = bell.count()
        for _ in range(17):
            d.click(ex + 14 + 194 + 40, ey + 38 + 22 + 8)
            d.click(ex + 14 + 136 + 24, ey + 38 + 50 + 12)
            if bell.count() > rung:
                break
        wait_until(lambda: bell.count() > rung, message='"<--" at sixteen columns did not ring the bell')
        d.save_png(os.path.join(world.dir, 'columns-full.png'))
        d.key('Escape')
        self.assertTrue(d.wait_gone(editor, TIMEOUT), 'Esc left 编辑栏目 open')

if __name__ == '__main__':
    unittest.main()
