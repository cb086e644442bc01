#!/usr/bin/python3
"""End-to-end journeys through the context menus by real input: a right click
over each kind of pane and control shows the program's own menu where it gives
one, the toolkit's own only as the standard menu of a plain edit box, and none
elsewhere; the opened news article's menu and its Ctrl+C copy the article as
rich text."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from user import WIZARD, EndToEndTest, menus, settled, wait_menu  # noqa: E402
from world import TIMEOUT, wait_until  # noqa: E402



class MenuJourney(EndToEndTest):
    @staticmethod
    def menu_items(d, at):
        """A right click at `at`: the menu that opens and the rows of its items."""
        before = {p.id for p in menus(d)}
        d.click(*at, button=3)
        menu = wait_menu(d, before, what='a menu at %r' % (at,))
        return menu, d.ink_lines(d.window_rect(menu))

    def close_menu(self, d, menu):
        d.key('Escape')
        self.assertTrue(d.wait_gone(menu, TIMEOUT), 'Esc left the menu open')

    def no_menu_at(self, d, at, reference, items):
        """A right click at `at` shows no menu: the right click at `reference`
        that follows shows its own menu of `items` items, alone."""
        before = len(menus(d))
        d.click(*at, button=3)
        menu, rows = self.menu_items(d, reference)
        self.assertEqual(len(menus(d)), before + 1, 'a menu opened at %r' % (at,))
        self.assertEqual(len(rows), items, 'the menu at %r is not its own' % (reference,))
        self.close_menu(d, menu)

    def places(self, lumon):
        """The default page's panes on the maximised frame: the quote list on the
        left, the intraday chart at the upper right, the K-line chart below it."""
        x, y, w, h = lumon.d.window_rect(lumon.frame)
        return {'list': (x + w // 5, y + h * 2 // 5), 'trend': (x + w * 13 // 20, y + h // 4),
                'kline': (x + w * 13 // 20, y + h * 3 // 4), 'tools': (x + w * 3 // 4, y + 31)}

    def news_on_lower_pane(self, lumon, d):
        """新闻 on the tool bar over the lower right pane; the rows of its first
        headline, once the list has taken the chart's place (on a loaded
        machine the chart can stay long enough to look settled)."""
        x, y, w, h = d.window_rect(lumon.frame)
        d.click(*self.places(lumon)['kline'])
        lumon.tool_button(4)
        band = (x + w * 11 // 20, y + h * 11 // 20, w // 4, h // 4)

        def headlines():
            # A list is rows of text; the chart's curves join its rows into a few tall bands.
            lines = d.light_lines(band)
            return lines if len(lines) >= 5 and all(bottom - top <= 30 for top, bottom in lines) else None
        return settled(headlines)[0]

    def test_the_news_article_shows_its_own_menu_and_ctrl_c_copies_it_as_rich_text(self):
        world, lumon, d = self.desktop()
        x, y, w, h = d.window_rect(lumon.frame)
        top, bottom = self.news_on_lower_pane(lumon, d)
        headline = (x + w * 3 // 5, (top + bottom) // 2)
        # The list: 后退 and 打印 (联动 hidden).
        menu, rows = self.menu_items(d, headline)
        self.shot(world, 'news-list-menu.png')
        self.assertEqual(len(rows), 2)
        self.close_menu(d, menu)
        # The article: 后退, 复制, 另存为, 打印, never the toolkit's 复制 / 全选.
        band = (x + w // 2 + 10, y + h * 11 // 20, w // 3, h // 3)
        listed = d.light_lines(band)
        d.click(*headline, double=True)
        # The article, a few lines, takes the list's place; a selection moved
        # by the first click changes a row or two of the list only. Nothing is
        # clicked before it shows: a right click on the list would choose
        # another row while the article is still being opened.
        wait_until(lambda: len(d.light_lines(band)) <= len(listed) // 2, message='the headline opened no article')
        settled(lambda: d.light_lines(band))
        menu, rows = self.menu_items(d, (headline[0] + 40, headline[1] + 60))
        self.assertEqual(len(rows), 4, 'the article\'s menu has not its four items')
        self.shot(world, 'news-article-menu.png')
        self.close_menu(d, menu)
        # Ctrl+C in the article copies it, rich text too, and calls up no wizard.
        d.click(headline[0] + 40, headline[1] + 60)
        d.key('ctrl+c')
        targets = wait_until(lambda: (lambda t: t if 'text/rtf' in t else None)(d.clipboard_targets()),
                             message='Ctrl+C copied no rich text')
        self.assertIn('UTF8_STRING', targets)
        self.assertTrue(d.clipboard('text/rtf').startswith(b'{\\rtf1'))
        self.assertIsNone(d.find_window(WIZARD, pid=lumon.pid), 'Ctrl+C called up the keyboard wizard')
        self.shot(world, 'news-copied.png')

    def test_a_right_click_over_the_terminals_panes_shows_each_ones_own_menu(self):
        world, lumon, d = self.desktop()
        at = self.places(lumon)
        # The quote list, the intraday and the K-line charts: menus of their own.
        counts = {}
        for name in ('list', 'trend', 'kline'):
            menu, rows = self.menu_items(d, at[name])
            self.shot(world, 'menu-%s.png' % name)
            counts[name] = len(rows)
            self.close_menu(d, menu)
        self.assertGreaterEqual(counts['list'], 8)
        self.assertGreaterEqual(counts['trend'], 5)
        self.assertGreaterEqual(counts['kline'], 15)
        # The tool bar has none.
        self.no_menu_at(d, at['tools'], at['kline'], counts['kline'])
        # The news view's type strip: 选择新闻类型.
        self.news_on_lower_pane(lumon, d)
        x, y, w, h = d.window_rect(lumon.frame)
        menu, rows = self.menu_items(d, (x + w * 53 // 100, y + h * 53 // 100))
        self.shot(world, 'menu-news-types.png')
        self.assertEqual(len(rows), 1)
        self.close_menu(d, menu)
        # The integrated ranking (the wizard's 81) over the upper pane: 联动.
        d.click(*at['trend'])
        d.type_text('81')
        wizard = d.wait_window(WIZARD, pid=lumon.pid, timeout=TIMEOUT)
        wait_until(lambda: d.has_focus(wizard), message='the keyboard wizard did not get the keyboard')
        d.key('Return')
        self.assertTrue(d.wait_gone(wizard, TIMEOUT), 'Enter left the wizard')
        for fx, fy in ((x + w * 55 // 100, y + h // 8), (x + w * 3 // 4, y + h * 3 // 10),
                       (x + w * 93 // 100, y + h * 45 // 100)):
            menu, rows = self.menu_items(d, (fx, fy))
            self.shot(world, 'menu-ranking.png')
            self.assertEqual(len(rows), 1, 'the ranking pane at %r has not its 联动' % ((fx, fy),))
            self.close_menu(d, menu)

if __name__ == '__main__':
    unittest.main()
