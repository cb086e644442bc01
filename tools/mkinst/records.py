"""Record layouts of the installation's files and the records of the model the maker
builds before writing anything."""

import random
import struct
from dataclasses import dataclass, field



# Market description record of mkinfo.cfg: a 47-byte head, 15 class records of
# 96 bytes from offset 47, and 17 unused bytes at the end.
MARKET_HEAD = struct.Struct(
    '<'
    'B'     # 0   first byte, unused here (0)
    'B'     # 1   market type: 1 amounts are turnover, 2 futures (open interest)
    '15s'   # 2   market name, NUL-terminated
    '9s'    # 17  directory name under data/
    '11s'   # 26  file extension of nametbl.<ext> and real.<ext>
    'h'     # 37  hour offset of the local time from UTC
    'H'     # 39  day-start clock minute
    '2x'    # 41
    'H'     # 43  stock capacity
    'H'     # 45  class count
)
CLASS_RECORD = struct.Struct(
    '<'
    'B'     # 0   index-class flag
    '8s'    # 1   class name, no NUL when 8 bytes long
    'x'     # 9
    'B'     # 10  session count (0..4)
    '4H'    # 11  session starts, clock minutes
    '4H'    # 19  session ends, clock minutes
    '65x'   # 27
    'H'     # 92  elapsed trading minutes (filled at run time)
    'H'     # 94  total trading minutes (filled at run time)
)
MAX_CLASSES = 15
MAX_SESSIONS = 4
MAX_MARKETS = 16
MARKET_RECORD_SIZE = 1504
MARKET_TAIL = MARKET_RECORD_SIZE - MARKET_HEAD.size - MAX_CLASSES * CLASS_RECORD.size
assert MARKET_HEAD.size == 47
assert CLASS_RECORD.size == 96
assert MARKET_TAIL == 17

# StockStaticRecord: the records of data/<dir>/nametbl.<ext>.
STOCK_STATIC = struct.Struct(
    '<'
    'B'     # 0   market index
    'B'     # 1   class index
    '7s'    # 2   code, NUL-terminated when shorter (spaces count as NUL)
    '9s'    # 9   name, NUL-terminated
    'I'     # 18  price scale divisor
    'I'     # 22  volume unit
    'B'     # 26  decimals shown
    'x'     # 27
    'H'     # 28  stock index within the market
    '2x'    # 30
)
assert STOCK_STATIC.size == 32

# RealQuoteRecord: the records of data/<dir>/real.<ext>, 31 words.
REAL_QUOTE = struct.Struct(
    '<'
    '5I'    # words 0-4: previous close, open, high, low, last
    '4f'    # words 5-8: volume, amount or open interest, last deal volume, fast change
    'I'     # word 9: time (second bits 0-5, minute 6-11, hour 12-16)
    + 'If' * 5 +  # words 10-19: five bid levels (price, volume)
    'If' * 5 +    # words 20-29: five ask levels (price, volume)
    'I'     # word 30: settlement price
)
assert REAL_QUOTE.size == 124
# In the quote of a market's first stock (its index) the words of bid price 1 and
# bid volume 1 hold three 16-bit counts: total stocks, advancers, decliners.
INDEX_COUNTS = struct.Struct('<3H2x')
INDEX_COUNTS_OFFSET = 40
assert INDEX_COUNTS.size == 8

# systime.dat: preset count, current preset, 16 base hour offsets, 16 x 15 stored
# entries (market-major), 32 presets; an entry is a signed hour and a 32-byte name.
TIME_ZONE_ENTRY = struct.Struct('<b32s')
TIME_ZONE_HEAD = struct.Struct('<ii16b')
ZONE_ENTRIES_PER_MARKET = 15
MAX_PRESETS = 32
SYSTIME_SIZE = 9000
assert TIME_ZONE_ENTRY.size == 33
assert TIME_ZONE_HEAD.size == 24
assert (TIME_ZONE_HEAD.size + (MAX_MARKETS * ZONE_ENTRIES_PER_MARKET + MAX_PRESETS)
        * TIME_ZONE_ENTRY.size) == SYSTIME_SIZE

# dBASE III table: 32-byte header, 32-byte field descriptors, a 0x0D terminator,
# records that start with a flag byte, and a 0x1A end-of-file byte.
DBF_HEADER = struct.Struct(
    '<'
    'B'     # 0   version (3 = dBASE III without memo)
    '3B'    # 1   date of the last update: year - 1900, month, day
    'I'     # 4   record count
    'H'     # 8   header length
    'H'     # 10  record length
    '17x'   # 12
    'B'     # 29  language driver (0x7A: code page 936)
    '2x'    # 30
)
DBF_FIELD = struct.Struct(
    '<'
    '11s'   # 0   name, NUL-padded
    'c'     # 11  type
    '4x'    # 12  field address, unused in the file
    'B'     # 16  length
    'B'     # 17  decimal count
    '14x'   # 18
)
assert DBF_HEADER.size == 32
assert DBF_FIELD.size == 32

# PackedDateTime: minute in bits 0-5, hour 6-10, day 11-15, month 16-19, year from
# bit 20; compared as an unsigned number it orders by time.

# KLineRecord: the records of data/<dir>/day/<code>.day (date only),
# min/<code>.min (5-minute bars) and min1/<code>.m1 (1-minute bars).
KLINE = struct.Struct(
    '<'
    'I'     # 0   PackedDateTime of the bar's end
    'I'     # 4   close
    'I'     # 8   open
    'I'     # 12  high
    'I'     # 16  low (prices in units of the stock's divisor)
    'f'     # 20  volume
    'f'     # 24  amount, or open interest in futures markets
    'H'     # 28  advances (index classes; 0 elsewhere)
    'H'     # 30  declines (index classes; 0 elsewhere)
)
assert KLINE.size == 32

# TickRecord: the records of data/<dir>/tick/<code>.tik (today) and .tck (earlier
# days, then today).
TICK = struct.Struct(
    '<'
    'I'     # 0   PackedDateTime
    'I'     # 4   price
    'f'     # 8   cumulative volume
    'f'     # 12  cumulative amount, or open interest in futures markets
    'B'     # 16  trade side: 0 outer (buyer), 1 inner (seller), 2 neutral
    '3x'    # 17
)
assert TICK.size == 20

# Ex-rights record: the records of data/<dir>/weight/<code>.wgt, sorted by date.
EX_RIGHTS = struct.Struct(
    '<'
    'I'     # 0   event date, PackedDateTime with hour and minute 0
    'I'     # 4   bonus shares per 10 shares x 10000
    'I'     # 8   rights shares per 10 shares x 10000
    'I'     # 12  rights issue price, in units of the divisor
    'I'     # 16  cash dividend per 10 shares, in units of the divisor
    'I'     # 20  shares converted from reserves per 10 shares x 10000
    '12x'   # 24  three unused words
)
assert EX_RIGHTS.size == 36

# News record: the records of data/info/news.ntl, oldest first, no header.
NEWS_RECORD = struct.Struct(
    '<'
    'I'     # 0   read flag in bit 0, news type in bits 1-31
    'I'     # 4   yymmdd in bits 0-19, hhmm in bits 20-31
    'i'     # 8   message id; the article is data/info/<id as %08d>.txt
    '80s'   # 12  title, NUL-terminated
    '16s'   # 92  article file name, NUL-terminated
)
assert NEWS_RECORD.size == 108
MAX_NEWS = 3000

# CFG/ALARM.SET: the magic and a flags word, then the pending and the triggered
# alarms. An alarm starts with the trigger time as a SYSTEMTIME (year, month, day
# of week, day, hour, minute, second, milliseconds; zero while pending).
ALARM_MAGIC = b'LMAS01'
ALARM_HEAD = struct.Struct('<6sI')
ALARM_RECORD = struct.Struct(
    '<'
    '8H'    # 0   trigger time
    'I'     # 16  trigger reason: 1 above the upper limit, 2 below the lower limit,
            #     16 single deal, 32 volume, 64 amount or open interest
    'H'     # 20  market index
    'H'     # 22  stock index within the market
    'f'     # 24  price when the alarm fired, display units
    'f'     # 28  upper price limit, display units
    'f'     # 32  lower price limit, display units
    'f'     # 36  single-deal volume limit, trading units
    'f'     # 40  volume limit, trading units
    'f'     # 44  amount limit in units of 10 000, or open interest limit
)
assert ALARM_HEAD.size == 10
assert ALARM_RECORD.size == 48
ALARM_BEEP = 0x01
ALARM_WINDOW = 0x10
MAX_ALARMS = 1000
LIMIT_OFF = struct.unpack('<f', struct.pack('<f', -1e-10))[0]

# CFG/refline.dat: reference lines per indicator and stock, no header.
REFLINE = struct.Struct(
    '<'
    'H'     # 0   indicator id
    'H'     # 2   market index
    '12s'   # 4   stock code, NUL-terminated
    '4B'    # 16  shown flags of lines 1-4
    '4f'    # 20  levels of lines 1-4
)
assert REFLINE.size == 36

# CFG/INDEX.DAT: indicator definitions, 232-byte records, at most 300. The name
# ends within 12 bytes because the indicator chooser reads a description from
# offset 20 and a hot-key text from offset 67.
INDEX_RECORD = struct.Struct(
    '<'
    'H'     # 0   indicator id
    'B'     # 2   flags: 0x20 frequently used
    'B'     # 3   flags: 0x80 hidden from the chooser and the keyboard wizard
    'H'     # 4   kind: category 0-9 of a built-in indicator, 200 formula indicator
    'H'     # 6   number of result lines
    '12s'   # 8   short name, NUL-terminated
    '47s'   # 20  description (long name), NUL-terminated
    '5s'    # 67  hot-key text, NUL-terminated
    + '8s' * 8 +  # 72  names of up to 8 result lines, NUL-terminated
    '64x'   # 136 unused
    '32s'   # 200 formula file under CFG/ (formula indicators only)
)
assert INDEX_RECORD.size == 232
MAX_INDICATORS = 300
# The spread chart's definition is fixed in the program; ids from 1000 up belong to
# the intraday chart, and the K-line chart steps only through ids below 1000.
WRAP_ID = 601
FIRST_INTRADAY_ID = 1000
INDICATOR_FREQUENT = 0x20
# CFG/IDXPARA.TBL: one block per definition, in the same order: 16 sets of 8
# parameters, set s for period code s.
PERIOD_SETS = 16
PARAMS_PER_SET = 8
PARAM_BLOCK = struct.Struct('<%di' % (PERIOD_SETS * PARAMS_PER_SET))
assert PARAM_BLOCK.size == 512
USED_PERIODS = range(1, 13)   # 1-minute bars up to any number of days
# Formula indicators: definitions of kind 200 that name a formula text under CFG/.
# The text declares at most 8 parameters, 8 result lines and 16 variables; names
# are words of letters and digits, at most 11 characters (variables 8).
FORMULA_KIND = 200
MAX_FORMULA_PARAMS = 8
MAX_FORMULA_RESULTS = 8
MAX_FORMULA_VARIABLES = 16
FORMULA_NAME_LENGTH = 11
FORMULA_VARIABLE_LENGTH = 8
FORMULA_STYLES = ('NONE', 'LINE', 'BAR', 'TBAR', 'CANDLE')
# INDEXDEF keeps NAME to 8, TITLE to 60 and KEY to 4 characters.
FORMULA_HEADER_LENGTHS = {'NAME': 8, 'TITLE': 60, 'KEY': 4}

REGISTRY_SECTION = 'HKEY_CURRENT_USER\\Software\\Lumo\\Ver2.0'

# ---------------------------------------------------------------------------
# Model


def session_minute_clock(sessions, minute):
    """Clock minute at the end of trading minute `minute` of the sessions (start, end)
    in clock minutes; 0 is the first session's start, past the last its end."""
    for start, end in sessions:
        if end - start >= minute:
            return start + minute
        minute -= end - start
    return sessions[-1][1]


@dataclass
class TradingClass:
    name: str
    index_class: bool
    sessions: list            # [(start minute, end minute)]

    def total_minutes(self):
        return 1 + sum(end - start for start, end in self.sessions)

    def elapsed_minutes(self, clock):
        """Trading minutes elapsed at a clock minute; a time in a break counts
        the sessions before it."""
        if not self.sessions or clock <= self.sessions[0][0]:
            return 0
        if clock >= self.sessions[-1][1]:
            return self.total_minutes() - 1
        elapsed = 0
        for start, end in self.sessions:
            if clock <= start:
                break
            if clock < end:
                return elapsed + clock - start
            elapsed += end - start
        return elapsed

    def minute_clock(self, minute):
        """Clock minute of trading minute `minute` (0 is the first session's start)."""
        return session_minute_clock(self.sessions, minute)


@dataclass
class Quote:
    prev_close: int
    open: int
    high: int
    low: int
    last: int
    volume: float
    amount: float             # turnover, or open interest in futures markets
    last_volume: float
    fast_change: float
    time: int
    bids: list                # [(price, volume)] x 5
    asks: list                # [(price, volume)] x 5
    settlement: int
    counts: tuple = None      # (total, advancers, decliners) of a market's index


@dataclass
class Stock:
    index: int
    class_index: int
    code: str
    name: str
    divisor: int
    unit: int
    decimals: int
    quote: Quote = None
    tick: int = 1             # price step in units of the divisor
    volume_scale: float = 1.0  # how much the stock trades against others of its kind


@dataclass
class Market:
    index: int
    market_type: int          # 1 securities, 2 futures
    name: str
    directory: str
    extension: str
    hour_offset: int
    day_start: int
    capacity: int
    classes: list
    stocks: list = field(default_factory=list)
    code_padding: str = 'nul'  # how the name table pads codes: 'nul' or 'space'


@dataclass
class Block:
    name: str
    members: list             # [(market index, code)]


@dataclass
class BlockGroup:
    name: str
    file: str
    blocks: list


@dataclass
class Bar:
    """A KLineRecord with volume and amount as exact sums; the file holds them
    as 32-bit floats."""
    date: int                 # yyyymmdd
    hhmm: int                 # end of the bar; 0 in day bars
    close: int
    open: int
    high: int
    low: int
    volume: float
    amount: float             # turnover, or open interest in futures markets
    advances: int = 0
    declines: int = 0


@dataclass
class Tick:
    date: int                 # yyyymmdd
    hhmm: int                 # the minute the deal falls in (its bar's end)
    price: int
    volume: float             # cumulative
    amount: float             # cumulative turnover, or open interest
    side: int                 # 0 outer, 1 inner, 2 neutral


@dataclass
class ExRights:
    date: int                 # yyyymmdd
    bonus: int = 0            # per 10 shares x 10000
    rights: int = 0           # per 10 shares x 10000
    rights_price: int = 0     # units of the divisor
    dividend: int = 0         # per 10 shares, units of the divisor
    conversion: int = 0       # per 10 shares x 10000


@dataclass
class History:
    market: int
    stock: int
    code: str
    days: list                # [Bar], one per trading day before today, and today's
                              # once its sessions have closed
    min5: list                # [Bar] of the last MIN5_DAYS days (and today's, closed)
    min1: list                # [Bar] of the last MIN1_DAYS days, total minutes per day
    ticks: list               # [Tick] of today up to the clock time
    earlier_ticks: list       # [Tick] of the trading day before today
    weights: list             # [ExRights]


@dataclass
class NewsItem:
    news_type: int
    read: bool
    date: int                 # yyyymmdd
    hhmm: int
    id: int
    title: str
    article: list = None      # lines of data/info/<id>.txt; None: no article file


@dataclass
class Alarm:
    market: int
    stock: int
    code: str
    upper: float = None       # None: limit off
    lower: float = None
    deal_volume: float = None
    volume: float = None
    amount: float = None
    reason: int = 0
    price: float = 0.0
    trigger_time: tuple = None  # SYSTEMTIME fields of a triggered alarm


@dataclass
class RefLine:
    indicator: int
    market: int
    code: str
    shown: tuple              # 4 flags
    levels: tuple             # 4 levels


@dataclass
class Indicator:
    id: int
    name: str                 # short name, at most 11 bytes
    description: str
    lines: list               # result line names
    params: list              # [(label, default)] the parameter dialog offers
    frequent: bool = False
    fixed: dict = field(default_factory=dict)   # parameter index: value the indicator forces
    formula: 'Formula' = None                   # the text of a formula indicator

    @property
    def kind(self):
        """The chooser's category: ids come in groups of 40 per category; formula
        indicators have a kind of their own."""
        return FORMULA_KIND if self.formula else (self.id - 1) // 40

    @property
    def hotkey(self):
        """A formula's KEY; else the name where it is short enough to type as a hot key."""
        if self.formula:
            return self.formula.key
        return self.name if self.name.isascii() and len(self.name) <= 4 else ''

    def parameter_set(self):
        values = [default for _, default in self.params] + [0] * (PARAMS_PER_SET - len(self.params))
        for index, value in self.fixed.items():
            values[index] = value
        return values


@dataclass
class Formula:
    """A formula indicator: its definition's id and the declarations and
    statements of its text file CFG/<file>."""
    id: int
    file: str                 # file name under CFG/, at offset 200 of the definition
    name: str                 # INDEXDEF NAME, also the definition's short name
    title: str                # INDEXDEF TITLE, also the definition's description
    key: str                  # INDEXDEF KEY, also the definition's hot-key text
    params: list              # [(name, dialog label, minimum, maximum, default)]
    results: list             # [(name, style)], style one of FORMULA_STYLES
    variables: list           # [name]
    statements: list          # BEGIN lines: 'NAME = expression'


@dataclass
class Endpoint:
    host: str
    ports: tuple


@dataclass
class Installation:
    seed: int
    large: bool
    trading_date: int         # yyyymmdd: today, the market's trading date
    markets: list
    system_groups: list
    user_blocks: list
    brokers: list             # [(first broker number, name)]
    time_zones: dict
    themes: list
    settings: list            # [(section, [(key, value)])] before the themes
    now: int = 0              # hhmm, the markets' local clock time
    history_days: list = field(default_factory=list)   # yyyymmdd ascending
    histories: list = field(default_factory=list)      # [History]
    walks: list = field(default_factory=list)          # [(market, stock, StockWalk)] of the histories
    news: list = field(default_factory=list)           # [NewsItem], oldest first
    alarm_flags: int = ALARM_BEEP | ALARM_WINDOW
    pending_alarms: list = field(default_factory=list)     # [Alarm]
    triggered_alarms: list = field(default_factory=list)   # [Alarm]
    reflines: list = field(default_factory=list)       # [RefLine]
    indicators: list = field(default_factory=list)     # [Indicator], in file order
    formulas: list = field(default_factory=list)       # [Formula], by id
    data_server: Endpoint = None   # ports: balancing, data, real-time
    chat_server: Endpoint = None   # ports: (chat,)
    gateway: Endpoint = None       # ports: (gateway,)
    demo: bool = False             # accounts remembered, the demo's futures market


def _rng(seed, *salt):
    """An independent random stream per seed and purpose."""
    value = seed & 0xFFFFFFFF
    for s in salt:
        value = (value * 1000003 + s + 1) & 0xFFFFFFFFFFFF
    return random.Random(value)


def _clock_word(hour, minute, second):
    return (hour << 12) | (minute << 6) | second


def _float32(x):
    return struct.unpack('<f', struct.pack('<f', x))[0]
