#!/usr/bin/python3
"""End-to-end journeys of typing, by real input: the terminal's text boxes keep
every character typed into them (no hot-key help, no keyboard wizard), swept
box by box through its dialogs and panes and read back as another program reads
them; codes typed as fast as a scanner over a chart, a list and the stock
choosers reach the keyboard wizard whole before its Enter, and so do Chinese
names typed over the panes; a hot key typed into the wizard acts."""

import os
import signal
import sys
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from monkey import Querier  # noqa: E402
from user import ANSWER_WITHIN, WIZARD, EndToEndTest, settled, wait_menu, wait_menus_gone  # noqa: E402
from world import TIMEOUT, stand_still, wait_until  # noqa: E402
import demorun  # noqa: E402
import mkinstall  # noqa: E402
from tradegw.records import field as gateway_field  # noqa: E402

HOT_KEYS = '热键说明'
SWEEP_TEXT = 'ab cd 12.5'
# The demo's first market, whose stocks the wizard finds by their whole code.
CODES = [code for code, *_ in mkinstall.SH_STOCKS]
# Seconds between two keys: none at all (a scanner, xdotool without delay), a
# fast typist, and the pace at which characters used to get lost.
GAPS = (0.0, 0.005, 0.030)
# Names typed over the panes: two, and four, double-byte characters; a code's
# first digit and two of them.
NAMES = ('资金', '浦发', '白云机场', '6浦发')


class Box:
    """A text box of a dialog: where to click in the dialog (its client area),
    what it keeps of SWEEP_TEXT (the first `length` characters, or all),
    whether it is a password box (which tells another program nothing) or a
    box that takes no typing (which keeps its number), and the check box that
    lets it take typing, clicked first."""

    def __init__(self, name, at, length=None, secret=False, fixed=False, tick=None):
        self.name, self.at, self.secret, self.fixed, self.tick = name, at, secret, fixed, tick
        self.keeps = SWEEP_TEXT[:length] if length else SWEEP_TEXT


class TypingTest(EndToEndTest):
    def setUp(self):
        self.codes = iter(CODES[1:])

    def no_box_opened(self, lumon):
        d = lumon.d
        self.assertIsNone(d.find_window(HOT_KEYS, pid=lumon.pid), 'a typed key opened the hot-key help')
        self.assertIsNone(d.find_window(WIZARD, pid=lumon.pid), 'a typed key called up the keyboard wizard')

    def read_back(self, d):
        """The text of the box with the keyboard, as the user copies it out. The
        clipboard is emptied first: a terminal still behind on its keys (a
        loaded machine) would otherwise leave the text copied before to be read."""
        d.clear_clipboard()
        d.key('ctrl+a', 'ctrl+c')
        return wait_until(d.clipboard_text, message='the box gave nothing to the clipboard')

    def typed_into_box(self, lumon, text=SWEEP_TEXT):
        """Types `text` into the box that has the keyboard: the box holds it all,
        and neither the hot-key help nor the wizard came up."""
        d = lumon.d
        d.type_text(text)
        self.no_box_opened(lumon)
        self.assertEqual(self.read_back(d), text)
        self.no_box_opened(lumon)

    # -- the sweep of the text boxes ----------------------------------------

    def focused_box(self, world, lumon, which=Querier.TEXT):
        """The terminal's text box that has the keyboard, as it tells another
        program (with Querier.TYPING only one whose text it tells), else 0."""
        handles = sorted(h for h, e in world.window_entries().items() if e[0] == lumon.pid)
        answer = Querier(world.runtime).typing_focus(lumon.pid, handles[0], ANSWER_WITHIN, which)
        self.assertIsNotNone(answer, 'the terminal did not say where its keyboard is')
        return answer

    def box_text(self, world, lumon, box):
        return Querier(world.runtime).text(lumon.pid, box, ANSWER_WITHIN)

    def sweep(self, world, lumon, dialog, boxes):
        """Each box of `dialog` clicked, emptied and SWEEP_TEXT typed into it by
        real input: the box with the keyboard holds what it keeps of the keys,
        as the terminal tells another program (so none went elsewhere), and
        neither the hot-key help nor the wizard came up. The terminal answers
        its questions apart from its input: the box is known by what it holds
        once the keys are in (and, where the box before holds the same, by the
        keyboard having left that one), or where it tells nothing, by the
        keyboard having left the box before."""
        d = world.driver
        for box in boxes:
            where = '%s of %r' % (box.name, dialog.caption)
            # The day's notice comes up in front some minutes after the login
            # (on a loaded machine, in the middle of a sweep), where a click on
            # the dialog behind it would land on it: the trader closes it first.
            lumon.dismiss_notices(dialog)
            before = self.focused_box(world, lumon)

            def moved():
                field = self.focused_box(world, lumon)
                return field if field not in (0, before) else None
            d.activate(dialog)
            if box.tick:
                d.click_in(dialog, *box.tick)
            d.click_in(dialog, *box.at)
            if not box.fixed:
                d.key('End', 'shift+Home', 'BackSpace')
            d.type_text(SWEEP_TEXT)
            if box.secret:
                # A password box tells another program nothing, not even that it
                # is one to read.
                field = wait_until(moved, message='a click on %s gave it no keyboard' % where)
                self.assertEqual(self.focused_box(world, lumon, Querier.TYPING), 0, where)
                self.assertEqual(self.box_text(world, lumon, field), '', where)
            elif box.fixed:
                # A box that takes no typing keeps its number.
                field = wait_until(moved, message='a click on %s gave it no keyboard' % where)
                self.assertRegex(self.box_text(world, lumon, field), r'^\d+$', where)
            else:
                # The box before may hold the same text: it does not count.
                stale = before if before and self.box_text(world, lumon, before) == box.keeps else None

                def kept():
                    field = self.focused_box(world, lumon)
                    return field if field and field != stale and self.box_text(world, lumon, field) == box.keeps \
                        else None
                try:
                    wait_until(kept, timeout=20)
                except AssertionError:
                    field = self.focused_box(world, lumon)
                    self.assertEqual(self.box_text(world, lumon, field) if field else 'no text box with the keyboard',
                                     box.keeps, '%s lost what was typed' % where)
            self.no_box_opened(lumon)
        d.save_png(os.path.join(world.dir, 'swept-%s.png' % dialog.caption))

    def sweep_child(self, world, lumon, parent, at, child, boxes):
        """The dialog `child` opened by a click at `at` in the dialog `parent`:
        its boxes swept, then both closed."""
        d = world.driver
        opener = d.wait_window(parent, pid=lumon.pid, timeout=TIMEOUT)
        d.activate(opener)
        d.click_in(opener, *at)
        dialog = d.wait_window(child, pid=lumon.pid, timeout=TIMEOUT)
        self.sweep(world, lumon, dialog, boxes)
        self.close(d, dialog)
        self.close(d, opener)

    def close(self, d, dialog, key='Escape'):
        d.activate(dialog)
        d.key(key)
        self.assertTrue(d.wait_gone(dialog, TIMEOUT), '%s left %r open' % (key, dialog.caption))

    def test_the_login_dialogs_boxes_keep_every_character_typed(self):
        world, lumon = self.logged_in()
        d = world.driver
        # 系统 > 断开连接, then 连接主站: the login dialog over the frame, whose
        # hot keys stay live.
        lumon.menu_command(0, ['d'])
        lumon.confirm('确认')
        lumon.connect_command()
        login = d.wait_window(demorun.LUMON_LOGIN, pid=lumon.pid, timeout=TIMEOUT)
        d.activate(login)
        # 配置>> opens the lower part; 代理服务器 enables the proxy's boxes (its
        # user and password too, 使用用户/密码协商 being ticked).
        d.click_in(login, 341, 202)
        wait_until(lambda: d.window_rect(login)[3] > 300, message='配置>> did not open the lower part')
        d.click_in(login, 130, 240)
        self.sweep(world, lumon, login, [
            Box('用户名', (230, 59)), Box('密码', (230, 91), secret=True),
            Box('代理 IP 地址', (234, 277)), Box('代理端口', (351, 277)),
            Box('代理用户名', (210, 325)), Box('代理密码', (333, 325), secret=True),
            Box('代理 IP 地址', (234, 277))])
        # 添加: the new server's four boxes.
        d.click_in(login, 62, 272)
        server = d.wait_window('新增服务器', pid=lumon.pid, timeout=TIMEOUT)
        self.sweep(world, lumon, server, [Box('服务器IP地址', (170, 39)), Box('服务器名称', (170, 89)),
                                          Box('公司主页', (170, 139)), Box('联系电话', (170, 189))])
        self.close(d, server)
        self.close(d, login)

    def test_keys_typed_at_once_after_a_click_wait_for_a_window_manager_that_lags(self):
        # The window manager takes a click into a window for itself first (it
        # focuses and raises the window) and lets it go on when it gets to it; the
        # keys typed after the click go on at once. On a busy machine they reached
        # the control that had the keyboard before the click: consign's login sent
        # "3456" for "123456". Here the window manager stands still for a second
        # while 密码 of consign's login is clicked and the password typed at once:
        # every key reaches 密码, none the 站点 list that had the keyboard before.
        world = self.make_world()
        d = world.driver
        consign = world.start('consign').pid
        dialog = demorun.wait_window(d, demorun.CONSIGN_LOGIN, consign)
        self.assertIsNotNone(dialog, 'consign showed no login dialog')
        d.activate(dialog)
        wm = world.wm.pid
        self.addCleanup(os.kill, wm, signal.SIGCONT)
        os.kill(wm, signal.SIGSTOP)
        threading.Timer(1.0, os.kill, (wm, signal.SIGCONT)).start()
        d.click(*demorun.consign_point(dialog, demorun.CONSIGN_PASSWORD))
        d.type_text(demorun.TRADER_PASSWORD)
        d.click(*demorun.consign_point(dialog, demorun.CONSIGN_OK))
        login = world.gateway.log.wait_for(lambda e: e.get('dir') == 'in' and e.get('code') == 50,
                                           what='the login (code 50)')[0]
        self.assertEqual(gateway_field(bytes.fromhex(login['body']), 30, 16), demorun.TRADER_PASSWORD)
        d.wait_window('交易员', pid=consign, timeout=TIMEOUT, exact=False)

    def test_the_tool_dialogs_boxes_keep_every_character_typed(self):
        world, lumon = self.logged_in()
        d = world.driver
        x, y, w, h = d.window_rect(lumon.frame)
        # 工具 > 预警设置, 添加: the stock chooser keeps the wizard, which takes
        # the code typed over it; the alarm editor's five limits, each ticked
        # first (a limit not ticked takes no typing).
        lumon.menu_command(-2, ['s'])
        alarms = d.wait_window('预警系统', pid=lumon.pid, timeout=TIMEOUT)
        d.activate(alarms)
        lines = wait_until(lambda: (lambda found: found if len(found) >= 2 else None)(
            d.ink_lines((alarms.x, alarms.y, alarms.width, 60))), message='no tool bar in the alarm list')
        top, bottom = lines[1]
        left, right = d.ink_clusters((alarms.x, top, alarms.width, bottom - top))[0]
        d.click((left + right) // 2, (top + bottom) // 2)
        chooser = d.wait_window('选择商品', pid=lumon.pid, timeout=TIMEOUT)
        d.activate(chooser)
        d.type_text(CODES[0][0])
        wizard = d.wait_window(WIZARD, pid=lumon.pid, timeout=TIMEOUT)
        wait_until(lambda: d.has_focus(wizard), message='the keyboard wizard did not get the keyboard')
        d.type_text(CODES[0][1:])
        d.key('Return')
        self.assertTrue(d.wait_gone(chooser, TIMEOUT), 'the stock chooser did not take the stock')
        editor = d.wait_window('修改预警条件', pid=lumon.pid, timeout=TIMEOUT)
        limits = ('价格上限', '价格下限', '最大单笔', '成交量', '持仓/金额')
        self.sweep(world, lumon, editor, [Box(name, (175, 47 + 28 * i), tick=(26, 48 + 28 * i))
                                          for i, name in enumerate(limits)])
        self.close(d, editor)
        d.close_window(alarms)
        self.assertTrue(d.wait_gone(alarms, TIMEOUT), 'the alarm list stayed')

        # 工具 > 编辑栏目 of the quote list: the heading's name (8 characters);
        # the two numbers are stepped by their arrows only.
        d.click(x + 150, y + h // 2)
        lumon.menu_command(-2, ['e'])
        columns = d.wait_window('编辑栏目', pid=lumon.pid, timeout=TIMEOUT)
        self.sweep(world, lumon, columns, [Box('抬头名称', (407, 89), length=8),
                                           Box('固定栏目的数量', (382, 147), fixed=True),
                                           Box('所选栏宽度', (204, 277), fixed=True)])
        self.close(d, columns)

        # 工具 > 板块设置, 新建: the block's name and the search box (8 characters).
        lumon.menu_command(-2, ['b'])
        self.sweep_child(world, lumon, '编辑板块', (215, 89), '编辑板块股',
                         [Box('板块名称', (132, 19)), Box('查找', (388, 327), length=8)])

        # 工具 > 循环报价: the seconds.
        lumon.menu_command(-2, ['Down'] * 6 + ['Return'])
        cycle = d.wait_window('循环报价时间设定', pid=lumon.pid, timeout=TIMEOUT)
        self.sweep(world, lumon, cycle, [Box('秒数', (156, 25))])
        self.close(d, cycle)

        # 页面管理 > 另存页面: the page's name (10 characters).
        lumon.menu_command(1, ['a'])
        page = d.wait_window('页面管理', pid=lumon.pid, timeout=TIMEOUT)
        self.sweep(world, lumon, page, [Box('页面名称', (164, 177), length=10)])
        self.close(d, page)

        # 网上交易 > 交易设置, 新建: the order program's name and file.
        lumon.menu_command(-3, ['s'])
        self.sweep_child(world, lumon, '下单程序', (248, 24), '交易设置',
                         [Box('名称', (160, 23)), Box('程序', (160, 53))])

    @staticmethod
    def chart_made_active(world, lumon):
        """Clicks the quote list, then the K-line chart, whose tools join the tool
        bar (后退 闪电图 K线图 起始页 新闻 背景资料 技术分析 画线 ...); the tool
        bar's buttons then."""
        d = world.driver
        x, y, w, h = d.window_rect(lumon.frame)
        d.click(x + w // 4, y + 200)
        listed = wait_until(lambda: lumon.bars()[1], message='no tool bar')
        d.click(x + w * 2 // 3, y + h * 3 // 4)
        return wait_until(lambda: (lambda b: b if len(b) >= len(listed) + 2 else None)(lumon.bars()[1]),
                          message='the tool bar did not take the K-line chart\'s tools')

    def test_the_chart_dialogs_boxes_keep_every_character_typed(self):
        world, lumon = self.logged_in()
        d = world.driver
        x, y, w, h = d.window_rect(lumon.frame)
        # 技术分析 follows 图表分析 in the menu bar once the chart is active.
        self.chart_made_active(world, lumon)
        # 指标参数: the moving averages' parameters (3 characters each).
        lumon.menu_command(3, ['p'])
        params = d.wait_window('修改参数', pid=lumon.pid, timeout=TIMEOUT, exact=False)
        self.sweep(world, lumon, params, [Box('参数 %d' % (i + 1), (232, 26 + 24 * i), length=3) for i in range(2)])
        self.close(d, params)
        # 设置参考线: a level, once ticked.
        lumon.menu_command(3, ['s'])
        levels = d.wait_window('设定指标参考线', pid=lumon.pid, timeout=TIMEOUT)
        self.sweep(world, lumon, levels, [Box('参考线', (160, 22), tick=(20, 22))])
        self.close(d, levels)
        # 分析周期 > 任意天: the days.
        lumon.menu_command(3, ['Down'] * 8 + ['Right'] + ['Down'] * 4 + ['Return'])
        days = d.wait_window('任意天技术分析', pid=lumon.pid, timeout=TIMEOUT)
        self.sweep(world, lumon, days, [Box('天数', (156, 25))])
        self.close(d, days)
        # The intraday chart's 大单提取: a number, which keeps only the digits.
        trend = (x + w * 2 // 3, y + h // 4)
        lumon.dismiss_notices()
        d.click(*trend)
        d.click(*trend, button=3)
        wait_menu(d, what='the intraday chart\'s menu')
        d.key(*(['Down'] * 8 + ['Return']))
        big = d.wait_window('大单提取', pid=lumon.pid, timeout=TIMEOUT)
        box = Box('大单标准', (120, 25))
        box.keeps = '125'
        self.sweep(world, lumon, big, [box])
        # It has no cancel button: 确定 closes it.
        self.close(d, big, 'Return')


    def news_page(self, lumon):
        """页面管理 > 导入页面 > 报价新闻: the quote list above the news; the screen
        point of the news pane's search box (its type box, left of 查找, at the
        top right of the pane)."""
        d = lumon.d
        lumon.menu_command(1, ['Down', 'Right'])
        wait_menu(d, count=2, what='the page submenu')
        d.key('Down', 'Down', 'Return')
        wait_menus_gone(d, 'the page menu')
        x, y, w, h = d.window_rect(lumon.frame)
        # The box is white on the pane's grey: the lowest white band of a strip
        # through it, below the page's middle.
        strip = (x + w - 120, y + h // 2, 40, h // 2 - 40)

        def box():
            width, height, rgb = d.grab(strip)
            rows = [r for r in range(height)
                    if all(rgb[3 * (r * width + c)] > 240 and rgb[3 * (r * width + c) + 1] > 240
                           and rgb[3 * (r * width + c) + 2] > 240 for c in range(width))]
            runs = []
            for r in rows:
                if runs and r == runs[-1][1] + 1:
                    runs[-1][1] = r
                else:
                    runs.append([r, r])
            runs = [run for run in runs if 10 <= run[1] - run[0] <= 24]
            return (x + w - 100, strip[1] + (runs[0][0] + runs[0][1]) // 2) if runs else None
        return wait_until(box, message='no search box in the news pane of 报价新闻')

    def test_the_news_search_box_keeps_every_character_typed(self):
        world, lumon = self.logged_in()
        d = world.driver
        at = self.news_page(lumon)
        d.click(*at)
        d.save_png(os.path.join(world.dir, 'news-page.png'))
        self.typed_into_box(lumon)
        d.save_png(os.path.join(world.dir, 'news-search-typed.png'))
        # A Chinese search text keeps its last character too.
        d.key('ctrl+a', 'BackSpace')
        self.typed_into_box(lumon, 'LME 铜价')
        # Characters that no key of the keyboard types, typed while the terminal
        # stands still (as on a loaded machine), go in as typed: the terminal
        # reads the keyboard's mapping late, and each character has kept a
        # keycode of its own (a single spare one read back "锡锡锡锡").
        d.key('ctrl+a', 'BackSpace')
        os.kill(lumon.pid, signal.SIGSTOP)
        try:
            d.type_text('铝锌镍锡')
        finally:
            os.kill(lumon.pid, signal.SIGCONT)
        self.assertEqual(self.read_back(d), '铝锌镍锡')
        # A key held down a second, as a driver held up by a loaded machine
        # holds it between its press and release, types it once: the test
        # display repeats no key.
        d.key('ctrl+a', 'BackSpace')
        code = d._keycode(ord('7'))[0]
        d.xtst.XTestFakeKeyEvent(d.dpy, code, True, 0)
        d.x11.XSync(d.dpy, False)
        time.sleep(1.0)
        d.xtst.XTestFakeKeyEvent(d.dpy, code, False, 0)
        d.x11.XSync(d.dpy, False)
        self.assertEqual(self.read_back(d), '7')

    def test_the_text_dialog_of_the_line_tools_keeps_every_character_typed(self):
        world, lumon = self.logged_in()
        d = world.driver
        x, y, w, h = d.window_rect(lumon.frame)
        charted = self.chart_made_active(world, lumon)
        left, right, row = charted[7]
        d.click((left + right) // 2, row)
        tools = d.wait_window('画线', pid=lumon.pid, timeout=TIMEOUT)
        # 文字 (the last button of the box's sixth row), then a point of the chart.
        d.click_in(tools, 52 + 12, 130 + 12)
        d.click(x + w * 2 // 3 - 60, y + h * 3 // 4 - 60)
        dialog = d.wait_window('请输入文字', pid=lumon.pid, timeout=TIMEOUT)
        d.activate(dialog)
        self.typed_into_box(lumon)
        d.save_png(os.path.join(world.dir, 'text-dialog-typed.png'))
        d.key('Escape')
        self.assertTrue(d.wait_gone(dialog, TIMEOUT), 'the text dialog stayed open')

    # -- codes typed fast ---------------------------------------------------

    def typed_code(self, lumon, gap, activate=None):
        """A stock's whole code and Enter typed `gap` seconds apart over the
        window that has the keyboard: the wizard took that very stock."""
        code = next(self.codes)
        asked = len(lumon.asked_about(code))
        if activate:
            activate()
        lumon.d.type_quickly(code + '\n', gap)
        wait_until(lambda: len(lumon.asked_about(code)) > asked,
                   message='the code %s typed %g s a key did not reach the wizard whole' % (code, gap))
        wait_until(lambda: lumon.d.find_window(WIZARD, pid=lumon.pid) is None,
                   message='the wizard stayed after Enter')
        return code

    def test_codes_typed_fast_over_a_chart_and_a_list_reach_the_wizard_whole(self):
        world, lumon = self.logged_in()
        d = world.driver
        x, y, w, h = d.window_rect(lumon.frame)
        kline, quote_list = (x + w * 2 // 3, y + h * 3 // 4), (x + w // 4, y + 200)
        for gap in GAPS:
            for where in (kline, quote_list):
                self.typed_code(lumon, gap, lambda: d.click(*where))
        d.save_png(os.path.join(world.dir, 'codes-typed.png'))

    def test_capitals_typed_fast_after_caps_lock_reach_the_wizard(self):
        world, lumon = self.logged_in()
        d = world.driver
        x, y, w, h = d.window_rect(lumon.frame)
        d.click(x + w * 2 // 3, y + h * 3 // 4)
        d.key('Caps_Lock')
        try:
            d.type_quickly('wr', 0)
            wizard = d.wait_window(WIZARD, pid=lumon.pid, timeout=TIMEOUT)
            wait_until(lambda: d.has_focus(wizard), message='the keyboard wizard did not get the keyboard')
            d.save_png(os.path.join(world.dir, 'capitals.png'))
            self.assertEqual(self.read_back(d), 'WR')
            d.key('Escape')
            self.assertTrue(d.wait_gone(wizard, TIMEOUT), 'the wizard stayed after Esc')
        finally:
            d.key('Caps_Lock')

    def test_codes_typed_fast_over_the_stock_choosers_reach_the_wizard_whole(self):
        world, lumon = self.logged_in()
        d = world.driver
        x, y, w, h = d.window_rect(lumon.frame)
        trend, price = (x + w * 2 // 3, y + h // 4), (x + w * 2 // 3, y + h * 3 // 4 - 80)

        def chooser(at, keys, caption):
            def open_it():
                d.click(*at)
                d.click(*at, button=3)
                wait_menu(d, what='the chart menu')
                d.key(*keys)
                self.choosers.append(d.wait_window(caption, pid=lumon.pid, timeout=TIMEOUT))
                d.activate(self.choosers[-1])
            return open_it

        self.choosers = []
        # 变更商品 of the intraday chart; 跨品种分析 of the K-line chart's price pane.
        change = chooser(trend, ['Down', 'Down', 'Down', 'Return'], '选择商品')
        cross = chooser(price, ['Up', 'Up', 'Up', 'Up', 'Return'], '跨品种分析选择')
        for gap in GAPS:
            for open_it in (change, cross):
                self.typed_code(lumon, gap, open_it)
                self.assertTrue(d.wait_gone(self.choosers[-1], TIMEOUT), 'the chooser did not take the stock')
        d.save_png(os.path.join(world.dir, 'chosen.png'))

    # -- names and hot keys over the panes ------------------------------------

    def test_a_name_typed_over_a_chart_and_a_list_reaches_the_wizard_whole(self):
        """Chinese typed over a pane: the wizard comes up with the whole name,
        and after Esc the next code typed over the pane starts clean."""
        world, lumon = self.logged_in()
        d = world.driver
        x, y, w, h = d.window_rect(lumon.frame)
        kline, quote_list = (x + w * 2 // 3, y + h * 3 // 4), (x + w // 4, y + 200)
        for where in (kline, quote_list):
            for name in NAMES:
                d.click(*where)
                d.type_text(name)
                wizard = d.wait_window(WIZARD, pid=lumon.pid, timeout=TIMEOUT)
                wait_until(lambda: d.has_focus(wizard), message='the keyboard wizard did not get the keyboard')
                self.assertEqual(settled(lambda: self.read_back(d)), name)
                d.key('Escape')
                self.assertTrue(d.wait_gone(wizard, TIMEOUT), 'the wizard stayed after Esc')
                self.typed_code(lumon, 0.005, lambda: d.click(*where))
        d.save_png(os.path.join(world.dir, 'names-typed.png'))

    def test_an_enter_read_for_the_wizard_waits_for_the_digits_read_before_it(self):
        # On a slow machine the keyboard goes over to the wizard in the middle of
        # a code: the first digits were read for the chart (the window manager
        # had not yet given the wizard the keyboard) and go on to the wizard as
        # messages, the Enter was read for the wizard itself. The Enter must not
        # overtake the digits: it took nothing, and the wizard stayed with the
        # whole code in its box. Here the window manager stands still while the
        # first digit calls the wizard up, the terminal while the rest of the
        # code is typed, and the Enter comes once the wizard has the keyboard.
        world, lumon = self.logged_in()
        d = world.driver
        self.chart_made_active(world, lumon)
        code = next(self.codes)
        asked = len(lumon.asked_about(code))
        wm = world.wm.pid
        self.addCleanup(os.kill, wm, signal.SIGCONT)
        self.addCleanup(os.kill, lumon.pid, signal.SIGCONT)

        def wizard_up():
            # Its entry comes with its first showing.
            return any(pid == lumon.pid and title == WIZARD and world.window_shown(handle) == 'shown'
                       for handle, (pid, _, title) in world.window_entries().items())

        stand_still(wm)
        d.type_quickly(code[0])
        wait_until(wizard_up, message='the first digit did not call the wizard up')
        stand_still(lumon.pid)
        d.type_quickly(code[1:])
        os.kill(wm, signal.SIGCONT)
        wizard = d.wait_window(WIZARD, pid=lumon.pid, timeout=TIMEOUT)
        wait_until(lambda: d.has_focus(wizard), message='the window manager did not give the wizard the keyboard')
        d.key('Return')
        os.kill(lumon.pid, signal.SIGCONT)
        wait_until(lambda: len(lumon.asked_about(code)) > asked,
                   message='the Enter read for the wizard did not take the stock %s' % code)
        self.assertTrue(d.wait_gone(wizard, TIMEOUT), 'the wizard stayed after Enter')

    def test_a_hot_key_typed_into_the_wizard_acts_and_closes_it(self):
        """F6 typed into the wizard called up over the K-line chart brings the
        quote list forward (the chart's tools leave the tool bar) and closes
        the wizard."""
        world, lumon = self.logged_in()
        d = world.driver
        charted = self.chart_made_active(world, lumon)
        d.type_text('6')
        wizard = d.wait_window(WIZARD, pid=lumon.pid, timeout=TIMEOUT)
        wait_until(lambda: d.has_focus(wizard), message='the keyboard wizard did not get the keyboard')
        d.key('F6')
        self.assertTrue(d.wait_gone(wizard, TIMEOUT), 'F6 left the wizard open')
        wait_until(lambda: len(lumon.bars()[1]) < len(charted), message='F6 did not bring the quote list forward')


if __name__ == '__main__':
    unittest.main()
