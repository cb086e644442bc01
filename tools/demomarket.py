"""The demo's futures market, shared by the installation maker (which writes it as a
market of the installation) and the simulated trade gateway (which lists its contracts).

The terminal's order bridge knows a futures stock by a 6-digit code: four digits name
the product, the last two the delivery month ("010003": copper, March). It turns that
code into the exchange's contract code for the current local date: the product's
letters, then the year and the month, the year being this year, or the next when the
month has passed ("cu2703" in December 2026). Zhengzhou contracts carry one year digit
("CF703"). The products here are those whose year follows the month alone.
"""

import datetime
import json
import os

# (product code, contract letters, exchange letter of the gateway ('S' Shanghai,
#  'D' Dalian, 'Z' Zhengzhou), short name, previous close, price tick, units per lot,
#  delivery months)
ALL_MONTHS = tuple(range(1, 13))
ODD_MONTHS = (1, 3, 5, 7, 9, 11)
PRODUCTS = [
    ('0100', 'cu', 'S', '沪铜', 66000, 10, 5, ALL_MONTHS),
    ('0101', 'al', 'S', '沪铝', 20000, 5, 5, ALL_MONTHS),
    ('0107', 'ru', 'S', '橡胶', 15500, 5, 10, ALL_MONTHS),
    ('0102', 'fu', 'S', '燃油', 3200, 1, 10, ALL_MONTHS),
    ('0201', 'm', 'D', '豆粕', 3400, 1, 10, ODD_MONTHS),
    ('0203', 'c', 'D', '玉米', 2300, 1, 10, ODD_MONTHS),
    ('0305', 'CF', 'Z', '棉花', 14000, 5, 5, ODD_MONTHS),
]

MARKET_NAME = '商品期货'
MARKET_DIRECTORY = 'qh'
SPECULATION_RATE, HEDGE_RATE = '0.08', '0.07'


def previous_close(price, tick, month):
    """The previous close of one delivery month: the product's price a few ticks up or
    down, the same for every installation, so that the gateway's price limits fit the
    quotes the terminal shows."""
    return price + (month * 7 % 5 - 2) * 5 * tick


def contracts():
    """Every contract of the market: (6-digit code, product row, month)."""
    return [(prefix + '%02d' % month, product, month)
            for product in PRODUCTS for prefix in (product[0],) for month in product[7]]


def exchange_code(code, today):
    """The exchange's contract code of a 6-digit product code on `today` (a date), as
    the order bridge derives it, and the contract's year; None for a code of another
    product."""
    product = next((p for p in PRODUCTS if p[0] == code[:4]), None)
    if product is None or len(code) != 6 or not code.isdigit():
        return None
    month = int(code[4:])
    year = today.year + (1 if month < today.month else 0)
    letters, letter = product[1], product[2]
    if letter == 'Z':
        return '%s%03d' % (letters, (year % 10) * 100 + month), year
    return '%s%04d' % (letters, (year % 100) * 100 + month), year


def local_today():
    """The programs' today: the local date, or the date that LUMO_TODAY (yyyymmdd) pins
    for the programs of a test world, so that the gateway's contracts and dates agree
    with theirs."""
    pinned = os.environ.get('LUMO_TODAY', '')
    if len(pinned) == 8 and pinned.isdigit():
        try:
            return datetime.date(int(pinned[:4]), int(pinned[4:6]), int(pinned[6:]))
        except ValueError:
            pass
    return datetime.date.today()


def gateway_contracts(today=None):
    """The gateway's rows for the market's contracts on `today` (default: the local
    date): code, exchange letter, name, units per lot, last price, tick, margin rates,
    last trading date (the 15th of the delivery month)."""
    today = today or local_today()
    rows = []
    for code, product, month in contracts():
        contract, year = exchange_code(code, today)
        rows.append((contract, product[2], product[3] + contract[len(product[1]):], product[6],
                     previous_close(product[4], product[5], month), product[5],
                     SPECULATION_RATE, HEDGE_RATE, '%04d%02d15' % (year, month)))
    return rows


def seed_orders(today=None):
    """The orders the gateway places at its start for the demo, on contracts that trade
    on `today` (default: the local date): a copper buy of the month after next resting
    below the market, a soybean meal sell of the next odd month that fills."""
    today = today or local_today()
    rows = {row[0]: row for row in gateway_contracts(today)}

    def contract(product, months):
        for ahead in range(months, months + 12):
            month = (today.month - 1 + ahead) % 12 + 1
            code = exchange_code(product + '%02d' % month, today)
            if code and code[0] in rows:
                return rows[code[0]]
        raise ValueError('no contract of product %s' % product)
    copper, meal = contract('0100', 2), contract('0201', 1)
    return [('10000001', copper[0], True, True, 1, str(copper[4] * 97 // 100 // copper[5] * copper[5])),
            ('10000001', meal[0], False, True, 2, str(meal[4] - 5 * meal[5]))]


class PublishedPrices:
    """The last prices, best bids and asks the data server publishes (dataserver.py
    --publish: {market folder: {code: last}, "book": {market folder: {code: [bid,
    ask]}}}) for the demo market, as the gateway's contract codes, so that the order
    client and the terminal see one market. The file is read again only when it was
    replaced."""

    def __init__(self, path, today=None):
        self.path = path
        self.today = today
        self.seen = None

    def changed(self):
        """{contract code: (last price, bid, ask, previous close, bid lots, ask lots)} when
        the file is new since the last call, else None (also while it is missing or
        unreadable: the prices stay as they are); what the data server published none of
        is None."""
        try:
            st = os.stat(self.path)
            stamp = (st.st_ino, st.st_mtime_ns, st.st_size)
            if stamp == self.seen:
                return None
            with open(self.path, encoding='utf-8') as f:
                whole = json.load(f)
            published = whole.get(MARKET_DIRECTORY, {})
            book = (whole.get('book') or {}).get(MARKET_DIRECTORY) or {}
            closes = (whole.get('prev') or {}).get(MARKET_DIRECTORY) or {}
            sizes = (whole.get('sizes') or {}).get(MARKET_DIRECTORY) or {}
            if not all(isinstance(t, dict) for t in (published, book, closes, sizes)):
                raise ValueError('not a table of prices')
        except (OSError, ValueError, AttributeError):
            return None
        self.seen = stamp
        today = self.today or local_today()
        prices = {}
        for code, price in published.items():
            found = exchange_code(code.strip(), today) if isinstance(code, str) else None
            if found and isinstance(price, int) and price > 0:
                quoted = book.get(code)
                if not (isinstance(quoted, list) and len(quoted) == 2 and
                        all(isinstance(p, int) for p in quoted) and 0 < quoted[0] < quoted[1]):
                    quoted = (None, None)
                lots = sizes.get(code)
                if not (isinstance(lots, list) and len(lots) == 2 and
                        all(isinstance(n, int) and n > 0 for n in lots)):
                    lots = (None, None)
                prev = closes.get(code)
                if not (isinstance(prev, int) and prev > 0):
                    prev = None
                prices[found[0]] = (price, quoted[0], quoted[1], prev, lots[0], lots[1])
        return prices
