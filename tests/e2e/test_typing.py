#!/usr/bin/python3
"""End-to-end journeys of typing, by real input: the terminal's text boxes keep
every character typed into them (no hot-key help, no keyboard wizard)."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from user import EndToEndTest  # noqa: E402
from world import wait_until  # noqa: E402

WIZARD = '智能键盘'
HOT_KEYS = '热键说明'
SWEEP_TEXT = 'ab cd 12.5'


class TypingTest(EndToEndTest):
    def no_box_opened(self, lumon):
        d = lumon.d
        self.assertIsNone(d.find_window(HOT_KEYS, pid=lumon.pid), 'a typed key opened the hot-key help')
        self.assertIsNone(d.find_window(WIZARD, pid=lumon.pid), 'a typed key called up the keyboard wizard')

    def read_back(self, d):
        """The text of the box with the keyboard, as the user copies it out."""
        d.key('ctrl+a', 'ctrl+c')
        return wait_until(d.clipboard, message='the box gave nothing to the clipboard')

    def typed_into_box(self, lumon, text=SWEEP_TEXT):
        """Types `text` into the box that has the keyboard: the box holds it all,
        and neither the hot-key help nor the wizard came up."""
        d = lumon.d
        d.type_text(text)
        self.no_box_opened(lumon)
        self.assertEqual(self.read_back(d), text)
        self.no_box_opened(lumon)

    # -- the text boxes ----------------------------------------------------

    def news_page(self, lumon):
        """页面管理 > 导入页面 > 报价新闻: the quote list above the news; the screen
        point of the news pane's search box (its type box, left of 查找, at the
        top right of the pane)."""
        d = lumon.d
        lumon.menu_command(1, ['Down', 'Right'])
        wait_until(lambda: len(d.popups()) >= 2, message='the page submenu did not open')
        d.key('Down', 'Down', 'Return')
        wait_until(lambda: not d.popups(), message='the page menu stayed open')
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


if __name__ == '__main__':
    unittest.main()
