"""The settings of an installation: themes and fonts of SETTING.INI, the quote
list's column tables, the block groups and the broker list."""


from .records import Block, BlockGroup
from .markets import month_code


def _rgb(r, g, b):
    return r | (g << 8) | (b << 16)


# Theme 0, slot 1 to 64 (see the slot names in the settings program).
CLASSIC_COLOURS = [
    _rgb(0, 0, 0), _rgb(84, 255, 255), _rgb(255, 50, 50), _rgb(255, 255, 255),
    _rgb(255, 255, 0), _rgb(255, 0, 255), _rgb(0, 255, 0), _rgb(0, 160, 255),
    _rgb(255, 128, 0), _rgb(160, 160, 160), _rgb(96, 96, 255), _rgb(128, 0, 0),
    _rgb(192, 192, 192), _rgb(128, 0, 0), _rgb(255, 0, 0), _rgb(255, 255, 255),
    _rgb(0, 0, 0), _rgb(192, 192, 192), _rgb(0, 230, 0), _rgb(230, 230, 230),
    _rgb(255, 60, 60), _rgb(192, 192, 192), _rgb(255, 255, 0), _rgb(255, 255, 0),
    _rgb(0, 128, 128), _rgb(64, 0, 0), _rgb(0, 0, 0), _rgb(255, 255, 0),
    _rgb(128, 128, 128), _rgb(192, 192, 192), _rgb(192, 192, 192), _rgb(255, 255, 255),
    _rgb(255, 200, 0), _rgb(32, 32, 32), _rgb(255, 255, 255), _rgb(0, 255, 0),
    _rgb(255, 255, 255), _rgb(255, 0, 0), _rgb(255, 255, 0), _rgb(128, 0, 0),
    _rgb(255, 0, 0), _rgb(255, 255, 255), _rgb(255, 255, 0), _rgb(255, 255, 255),
    _rgb(255, 255, 0), _rgb(220, 220, 220), _rgb(255, 255, 0), _rgb(255, 255, 84),
    _rgb(0, 255, 255), _rgb(255, 255, 84), _rgb(255, 0, 255), _rgb(0, 0, 0),
    _rgb(0, 0, 160), _rgb(192, 192, 192), _rgb(0, 255, 255), _rgb(128, 128, 128),
    _rgb(255, 255, 0), _rgb(64, 64, 64), _rgb(255, 255, 0), _rgb(192, 192, 192),
    _rgb(128, 128, 128), _rgb(128, 128, 128), _rgb(16, 16, 16), _rgb(0, 0, 128),
]
assert len(CLASSIC_COLOURS) == 64

# Slots that differ from the classic theme, by slot number. The cross-hair (16)
# and the drawn lines (35) are drawn with an XOR pen: what shows on the
# background is the background XOR the slot, so on white a slot shows as its
# complement and black shows nothing at all. The light theme's cross-hair shows
# orange on white (and its tags' text is blue); its drawn lines and their
# labels dark blue.
LIGHT_CROSS_HAIR = _rgb(255, 255, 255) ^ _rgb(255, 159, 63)
LIGHT_DRAWN_LINES = _rgb(255, 255, 255) ^ _rgb(0, 0, 160)
LIGHT_CHANGES = {
    1: _rgb(255, 255, 255), 2: _rgb(0, 128, 0), 3: _rgb(220, 0, 0), 4: _rgb(0, 0, 0),
    5: _rgb(200, 120, 0), 7: _rgb(0, 150, 0), 12: _rgb(160, 160, 160), 13: _rgb(64, 64, 64),
    14: _rgb(160, 160, 160), 16: LIGHT_CROSS_HAIR, 17: _rgb(255, 255, 255), 18: _rgb(64, 64, 64),
    19: _rgb(0, 140, 0), 20: _rgb(64, 64, 64), 21: _rgb(220, 0, 0), 22: _rgb(0, 0, 0),
    23: _rgb(0, 0, 200), 24: _rgb(0, 0, 160), 25: _rgb(255, 220, 150), 26: _rgb(224, 224, 224),
    27: _rgb(255, 255, 255), 28: _rgb(0, 0, 160), 30: _rgb(64, 64, 64), 31: _rgb(0, 0, 0),
    32: _rgb(0, 0, 0), 33: _rgb(0, 0, 200), 34: _rgb(232, 232, 232), 35: LIGHT_DRAWN_LINES,
    37: _rgb(0, 0, 0), 39: _rgb(0, 0, 200), 40: _rgb(160, 160, 160), 42: _rgb(0, 0, 0),
    43: _rgb(0, 0, 160), 44: _rgb(0, 0, 0), 45: _rgb(200, 120, 0), 46: _rgb(0, 0, 0),
    47: _rgb(0, 0, 160), 48: _rgb(0, 0, 200), 49: _rgb(0, 128, 128), 50: _rgb(0, 0, 200),
    55: _rgb(0, 0, 160), 57: _rgb(0, 0, 160), 58: _rgb(224, 224, 224), 59: _rgb(0, 0, 160),
    60: _rgb(64, 64, 64), 63: _rgb(244, 244, 244), 64: _rgb(200, 220, 255),
}
NAVY_CHANGES = {
    1: _rgb(0, 0, 64), 12: _rgb(0, 64, 128), 14: _rgb(0, 64, 128), 17: _rgb(0, 0, 64),
    26: _rgb(0, 32, 96), 27: _rgb(0, 0, 64), 34: _rgb(0, 24, 96),
    40: _rgb(0, 64, 128), 41: _rgb(0, 160, 255), 63: _rgb(0, 0, 88), 64: _rgb(0, 64, 128),
}

# Font slot 1 to 16: (bold flag, size, face). Slots 6, 7, 10 and 11 are pixel heights.
STANDARD_FONTS = [
    (0, 9, '宋体'), (0, 10, '宋体'), (1, 12, '黑体'), (0, 9, '宋体'),
    (0, 9, '宋体'), (0, 12, '宋体'), (0, 12, '宋体'), (0, 9, '宋体'),
    (0, 9, '宋体'), (0, 12, '宋体'), (0, 12, '宋体'), (0, 10, '宋体'),
    (0, 10, '宋体'), (0, 10, '宋体'), (0, 9, '宋体'), (0, 9, '宋体'),
]


def _themes():
    def changed(changes):
        return [changes.get(slot, CLASSIC_COLOURS[slot - 1]) for slot in range(1, 65)]
    large_fonts = [(bold, size + 3, face) for bold, size, face in STANDARD_FONTS]
    return [
        {'name': '经典黑底', 'colours': list(CLASSIC_COLOURS), 'fonts': list(STANDARD_FONTS)},
        {'name': '明亮白底', 'colours': changed(LIGHT_CHANGES), 'fonts': list(STANDARD_FONTS)},
        {'name': '深蓝夜色', 'colours': changed(NAVY_CHANGES), 'fonts': list(STANDARD_FONTS)},
        {'name': '大字黑底', 'colours': list(CLASSIC_COLOURS), 'fonts': large_fonts},
    ]


def _settings(chat_server, markets, demo):
    """SETTING.INI before the themes; the chat client finds its server in [Parameter];
    a new quote list's tabs (SysBlocks) are the installation's market blocks; the
    demo shows the tool bar's 买进 and 卖出 buttons ("直接买卖", Directbysell)."""
    return [
        ('PATH', [('DATAPATH', '..\\')]),
        ('PARAMETER', [('SysBlocks', ' '.join('%02d' % b for b in quote_list_blocks(markets))),
                       ('SortTime', '30'), ('PageTime', '15'), ('RefreshTime', '30'),
                       ('WarnRatio', '50'), ('MaxDataRecords', '15000'), ('KLineMode', '0'),
                       ('Cycdays', '45'), ('Cycmins', '10'), ('LineToolDocked', '0'),
                       ('CycleChoice', '0'), ('Directbysell', '1' if demo else '0'),
                       ('OTSServer', chat_server.host), ('OTSPort', str(chat_server.ports[0]))]),
        ('THEME', [('LastTheme', '0')]),
        ('TableDef', [('TickFirst', '1'), ('TrendFirst', '1'), ('ReportGridding', '0'),
                      ('ToolBar', '1'), ('StatuBar', '1'), ('BrokerMode', '0')]),
        ('DCD', [('ShRaise', '10'), ('ShDown', '10'), ('SzRaise', '10'), ('SzDown', '10')]),
        ('WEB', [('MenuName', '网站'), ('Web1', '公司首页:http://www.example.com/'),
                 ('Web2', '交易所:http://www.example.org/')]),
    ] + _column_tables()


# The quote lists' column tables: field ids and widths in digit widths, per table
# 1..7 (futures, stocks, forex, and the user's own), as a fresh terminal has them.
COLUMN_TABLES = [
    ('当前抬头', [0, 9, 1, 6, 10, 11, 24, 25, 26, 28, 29, 7, 8, 30, 3, 2]),
    ('期货经典', [0, 9, 1, 6, 10, 11, 24, 25, 26, 28, 29, 7, 8, 30, 3, 2]),
    ('股票经典', [0, 9, 1, 2, 3, 6, 10, 11, 7, 24, 8, 4, 5, 12, 13, 21]),
    ('外汇经典', [0, 9, 1, 6, 10, 11, 25, 26, 4, 5, 3, 2, 31, 12, 7, 24]),
    ('自定义一', [0, 9, 1, 3, 6, 10, 11, 7, 24, 8, 4, 5, 12, 13, 21, 2]),
    ('自定义二', [0, 9, 1, 3, 6, 10, 11, 7, 24, 8, 4, 5, 12, 13, 21, 2]),
    ('自定义三', [0, 9, 1, 3, 6, 10, 11, 7, 24, 8, 4, 5, 12, 13, 21, 2]),
]
COLUMN_WIDTHS = {0: 4, 1: 8, 9: 7, 7: 10, 8: 10, 21: 10, 30: 8, 31: 8, 32: 14, 33: 12}


def _column_tables():
    return [('TableDef%d' % (k + 1),
             [('Count', '16'), ('FixedCol', '3'),
              ('Id', ','.join(str(i) for i in ids)),
              ('ColWidth', ','.join(str(COLUMN_WIDTHS.get(i, 8)) for i in ids)),
              ('Name', name)])
            for k, (name, ids) in enumerate(COLUMN_TABLES)]


def _blocks(futures, months):
    """The block groups and the user's block; `futures` is the Shanghai futures
    market's index."""
    groups = [
        BlockGroup('行业板块', 'hyblk.ini', [
            Block('银行', [(0, c) for c in ('600000', '600015', '600016', '600036', '601398', '601988')]),
            Block('钢铁', [(0, c) for c in ('600001', '600005', '600010', '600019')]),
            Block('交通运输', [(0, c) for c in ('600004', '600009', '600012', '600018', '600026', '600029')]),
            Block('有色金属', [(futures, month_code(c, months))
                              for c in ('cu0612', 'cu0701', 'al0612', 'al0701')]),
        ]),
        BlockGroup('地区板块', 'dqblk.ini', [
            Block('上海板块', [(0, c) for c in ('600000', '600009', '600018', '600104', '600019')]),
            Block('北京板块', [(0, c) for c in ('600008', '600011', '600030', '600050', '600100', '601398', '601988')]),
        ]),
    ]
    user = [Block('自选股', [(0, '600000'), (0, '600036'), (0, '600519'),
                            (futures, month_code('cu0701', months)), (0, '000001')])]
    return groups, user


BROKERS = [
    (1000, '高盛亚洲证券'), (1100, '摩根士丹利'), (1500, '瑞银证券'), (2000, '汇丰证券'),
    (3000, '中银国际'), (4000, '美林远东'), (5000, '德意志银行'), (6000, '花旗环球'),
    (7000, '里昂证券'), (8000, '大和证券'), (9000, '新鸿基证券'),
]


def quote_list_blocks(markets):
    """The blocks a quote list starts with: the markets' own blocks, which the
    terminal makes first, one per market in market order (block id = market index),
    at most 16 tabs."""
    return list(range(min(len(markets), 16)))
