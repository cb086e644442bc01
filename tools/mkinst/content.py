"""News, alarms, reference lines, indicator definitions and formula indicators
of an installation."""


from .records import (Alarm, FIRST_INTRADAY_ID, Formula, Indicator, NewsItem, RefLine, WRAP_ID,
                      _float32)
from .markets import month_code
from .walk import date_of


NEWS_FIRST_ID = 1201
# (type, trading days before today (0 today), hhmm, read, title, article paragraphs,
# fetched). Today's items are not later than the clock time. The article of an item
# not fetched is missing from the tests' installation, which shows the terminal
# asking the server for it; the demo's installation has every article, since the
# simulated server answers article requests only from the installation's files.
NEWS = [
    (1, 3, 915, False, '沪深两市早盘小幅高开',
     ['沪深两市今日早盘小幅高开，上证指数开盘后在2080点附近震荡。',
      '金融、地产板块表现活跃，成交量与前一交易日基本持平。'], False),
    (2, 3, 1642, True, '浦发银行：2006年第三季度报告摘要',
     ['本公司董事会保证本报告所载资料不存在任何虚假记载。',
      '报告期内实现净利润同比增长百分之二十一。'], True),
    (1, 2, 1505, False, '上证指数站上2100点 成交量明显放大',
     ['今日上证指数收于2100点上方，两市成交金额较上一交易日明显放大。',
      '银行、钢铁板块涨幅居前。'], True),
    (3, 2, 1930, False, '招商银行配股说明书（摘要）',
     ['本次配股每10股配售2股，配股价格为股权登记日收盘价的百分之八十。'], True),
    (2, 1, 830, True, 'QFII额度再获批准',
     ['国家外汇管理局近日再批准两家QFII机构的投资额度。'], True),
    (4, 1, 1110, False, '沪铜期货：LME铜价回落 沪铜小幅下跌',
     ['隔夜伦敦金属交易所铜价回落，沪铜主力合约早盘小幅低开。'], True),
    (1, 1, 1620, False, '央行公开市场操作回笼资金',
     ['中国人民银行今日在公开市场发行央行票据，净回笼资金。'], True),
    (3, 0, 730, False, '贵州茅台关于召开临时股东大会的通知',
     ['本公司定于下月召开临时股东大会，审议有关议案。'], True),
    (4, 0, 805, False, '上海期货交易所调整铜期货保证金比例',
     ['自下一交易日起，铜期货合约的最低交易保证金比例调整为百分之七。'], True),
    (2, 0, 920, False, 'B股市场周评：资金面偏紧',
     ['本周B股市场成交清淡，资金面偏紧，指数小幅震荡。'], True),
]


def _news(history_days, today, now, demo):
    items = []
    for n, (news_type, back, hhmm, read, title, paragraphs, fetched) in enumerate(NEWS):
        date = today if back == 0 else history_days[-back]
        if back == 0:
            hhmm = min(hhmm, now)
        article = _article(title, paragraphs) if fetched or demo else None
        items.append(NewsItem(news_type, read, date, hhmm, NEWS_FIRST_ID + n, title, article))
    return items


def _article(title, paragraphs):
    """The lines of a news article: the title, then the paragraphs indented."""
    return [title, ''] + ['　　' + p for p in paragraphs] + ['', '（完）']


def _alarms(markets, history_days, futures, months):
    """Three pending alarms with live limits that today's quotes have not reached,
    and one alarm that fired on the trading day before today; `futures` is the
    Shanghai futures market's index, `months` its contracts' months."""
    def find(market, code):
        return next(s for s in markets[market].stocks if s.code == code)

    def price(stock, factor=1.0):
        return _float32(round((stock.quote.last or stock.quote.prev_close) * factor
                              / stock.divisor, 2))

    pufa, cmb, moutai = find(0, '600000'), find(0, '600036'), find(0, '600519')
    copper = find(futures, month_code('cu0701', months))
    pending = [
        Alarm(0, pufa.index, pufa.code, upper=price(pufa, 1.05), lower=price(pufa, 0.95)),
        Alarm(0, cmb.index, cmb.code, deal_volume=_float32(5000),
              volume=_float32(round(cmb.quote.volume / cmb.unit) * 2 + 10000)),
        # Below the day's lower limit (4 %) and an open interest a fifth above the
        # day's: the contract's day can reach neither.
        Alarm(futures, copper.index, copper.code, lower=price(copper, 0.95),
              amount=_float32(round(copper.quote.amount * 1.2) + 500)),
    ]
    fired = date_of(history_days[-1])
    # A start re-arms every fired alarm: its limit lies beyond the day's price
    # limit (10%), so that it does not fire again by itself in a session.
    upper = price(moutai, 1.12)
    triggered = [
        Alarm(0, moutai.index, moutai.code, upper=upper, reason=1, price=_float32(upper + 0.01),
              trigger_time=(fired.year, fired.month, (fired.weekday() + 1) % 7, fired.day,
                            14, 5, 33, 0)),
    ]
    return pending, triggered


def _reflines(futures, months):
    """RSI and KDJ levels on two Shanghai stocks, and one line on a copper contract
    of the market `futures`."""
    return [
        RefLine(87, 0, '600000', (1, 1, 0, 0), (20.0, 80.0, 0.0, 0.0)),
        RefLine(84, 0, '600036', (1, 1, 1, 0), (20.0, 50.0, 80.0, 0.0)),
        RefLine(87, futures, month_code('cu0701', months), (1, 0, 0, 0), (50.0, 0.0, 0.0, 0.0)),
    ]


# ---------------------------------------------------------------------------
# Indicator definitions and parameters

MA6 = ['MA'] * 6


def _averages(count, defaults):
    return [('均线%d' % (k + 1), d) for k, d in zip(range(count), defaults)]


# The built-in indicators with the conventional parameters of the field; the
# title band prints a line's parameter before its name ("5MA").
INDICATORS = [
    Indicator(1, 'BAR', '美国线', MA6, _averages(6, [5, 10, 20, 60, 0, 0])),
    Indicator(2, 'CLOSE', '收盘价线', ['收盘价'] + MA6, _averages(6, [5, 10, 20, 60, 0, 0])),
    Indicator(3, 'KLINE', 'K线与均线', MA6, _averages(6, [5, 10, 20, 60, 0, 0]), True),
    Indicator(4, 'MA', '移动平均线', MA6, _averages(6, [5, 10, 20, 60, 0, 0]), True),
    Indicator(5, 'PBX', '瀑布线', ['PBX1', 'PBX2', 'PBX3', 'PBX4', 'PBX5', 'PBX6'], []),
    Indicator(6, 'TWR', '宝塔线', ['TOWER', 'MIDDLE', 'BOTTOM', '', '', 'MA'], [('均线', 5)]),
    Indicator(7, 'OX', '点数图', ['OX'], [('格值', 1)]),
    Indicator(8, 'OHLC', '开高低收线', MA6, _averages(6, [5, 10, 20, 60, 0, 0])),
    Indicator(9, 'K线', '纯K线图', [], []),
    Indicator(41, 'BBI', '多空指数', ['BBI'], _averages(4, [3, 6, 12, 24])),
    Indicator(42, 'DMA', '平均线差', ['DMA', 'AMA'], [('短期', 10), ('长期', 50), ('均线', 10)]),
    Indicator(43, 'DMI', '趋向指标', ['+DI', '-DI', 'ADX', 'ADXR'], [('周期', 14)]),
    Indicator(44, 'EXPMA', '指数平均线', ['EXPMA'] * 5, _averages(5, [5, 10, 20, 60, 0])),
    Indicator(45, 'MACD', '平滑异同移动平均线', ['DIF', 'DEA', 'MACD'],
              [('短期', 12), ('长期', 26), ('平滑', 9)], True),
    Indicator(46, 'MTM', '动量线', ['MTM', 'MA'], [('周期', 12), ('均线', 6)]),
    Indicator(47, 'SAR', '抛物线转向', ['SAR'], [('周期', 10)]),
    Indicator(48, 'TRIX', '三重指数平滑平均线', ['TRIX', 'MA'], [('周期', 12), ('均线', 9)]),
    Indicator(81, 'BIAS', '乖离率', ['BIAS', 'BIAS', 'BIAS', 'MA'],
              [('周期1', 6), ('周期2', 12), ('周期3', 24), ('均线', 6)]),
    Indicator(82, 'B3612', '三减六日乖离', ['B36', 'B612'], []),
    Indicator(83, 'CCI', '顺势指标', ['CCI'], [('周期', 14)]),
    Indicator(84, 'KDJ', '随机指标', ['K', 'D', 'J'],
              [('周期', 9), ('K平滑', 3), ('D平滑', 3)], True),
    Indicator(85, 'LWR', '威廉随机指标', ['LWR1', 'LWR2'],
              [('周期', 9), ('K平滑', 3), ('D平滑', 3)]),
    Indicator(86, 'ROC', '变动速率', ['ROC', 'MA', 'ABSMA'],
              [('周期', 12), ('均线', 6), ('绝对值线', 0)]),
    Indicator(87, 'RSI', '相对强弱指标', ['RSI'] * 3,
              [('周期1', 6), ('周期2', 12), ('周期3', 24)], True),
    Indicator(88, 'SLOWKD', '慢速随机指标', ['K', 'D'], [('周期', 9), ('均线', 3)]),
    Indicator(89, 'VRSI', '量相对强弱', ['VRSI'], [('周期', 6)]),
    Indicator(90, 'W%R', '威廉指标', ['WR', 'WR'], [('周期1', 10), ('周期2', 6)]),
    Indicator(91, 'KD', '随机指标KD', ['K', 'D'], [('周期', 9), ('K平滑', 3), ('D平滑', 3)]),
    Indicator(121, 'BBIBOLL', '多空布林线', ['BBI', 'UPR', 'DWN'], [('周期', 11), ('宽度', 6)]),
    Indicator(122, 'BOLL', '布林线', ['MID', 'UPPER', 'LOWER'],
              [('周期', 20), ('单倍标准差', 0)], True),
    Indicator(123, 'CDP', '逆势操作', ['CDP', 'AH', 'AL', 'NH', 'NL'], []),
    Indicator(124, 'DKX', '多空线', ['DKX', 'MADKX'], [('均线', 10)]),
    Indicator(125, 'MIKE', '麦克支撑压力', ['WR', 'WS', 'MR', 'MS', 'SR', 'SS'], [('周期', 12)]),
    Indicator(126, 'RAIL', '轨道线', ['UPPER', 'LOWER'], [('高价均线', 20), ('低价均线', 20)]),
    Indicator(161, 'BRAR', '人气意愿指标', ['BR', 'AR'], [('周期', 26)]),
    # CR draws four averages of fixed periods, which it writes into its own set.
    Indicator(162, 'CR', '带状能量线', ['CR', 'MA', 'MA', 'MA', 'MA'], [('周期', 26)],
              fixed={1: 10, 2: 20, 3: 40, 4: 62}),
    Indicator(163, 'PSY', '心理线', ['PSY', 'MA'], [('周期', 12), ('均线', 6)]),
    Indicator(164, 'VR', '成交量变异率', ['VR', 'MA'], [('周期', 26), ('均线', 6)]),
    Indicator(201, 'MI', '动力指标', ['MI', 'SMI'], [('周期', 12)]),
    Indicator(202, 'RCCD', '异同离差动力指数', ['DIF', 'RCCD'],
              [('周期', 59), ('短期', 21), ('长期', 28)]),
    Indicator(241, 'ASI', '振动升降指标', ['ASI', 'MA'], [('均线', 6)]),
    Indicator(242, 'EMV', '简易波动指标', ['EMV', 'MA'], [('周期', 14), ('均线', 9)]),
    Indicator(243, 'OBV', '能量潮', ['OBV', 'MA'], [('均线', 30)]),
    Indicator(244, 'WVAD', '威廉变异离散量', ['WVAD'], []),
    Indicator(281, 'ADL', '腾落指数', ['ADL', 'MA'], [('均线', 10)]),
    Indicator(282, 'ADR', '涨跌比率', ['ADR'], []),
    Indicator(283, 'OBOS', '超买超卖指标', ['OBOS', 'MA'], [('周期', 10), ('均线', 6)]),
    Indicator(321, 'AMO', '成交金额', ['AMO'] + MA6, _averages(6, [5, 10, 0, 0, 0, 0])),
    Indicator(322, 'VOL', '成交量', ['VOL'] + MA6, _averages(6, [5, 10, 0, 0, 0, 0]), True),
    Indicator(323, 'OI', '持仓量', ['OI'], []),
    Indicator(361, 'LON', '长线指标', ['LON', 'MA', 'LON'], [('均线', 10)]),
    Indicator(362, 'SPOS', '强弱位置', ['SPOS', 'MA'], [('周期', 10), ('均线', 6)]),
    Indicator(363, 'RAD', '相对大盘强度', ['RAD', 'MA'], [('均线', 10)]),
    Indicator(364, 'SHT', '短线指标', ['SHT', 'MA', 'SHT'], [('均线', 10)]),
    Indicator(365, 'SSL', '压力支撑表', ['SSL', '', ''], []),
]
# Widest parameter the dialog accepts, in characters.
PARAM_INPUT_LENGTH = 3

# Formula indicators for the demo, with ids above the built-in categories (which
# end at 400). Data fields are read through the series functions (REF(CLOSE,0) is
# the close); comparisons only decide an IF; every statement groups at most one
# operator per parenthesis so that it reads the same under any precedence rule.
# Where a series function lacks history it yields the no-value marker; the
# guards on REF(RECPTR,0), the record number, keep that marker out of the lines
# that later averages read (MADIFF shows 0 for its first SHORT records, where
# both averages lack history, and no value until LONG).
FORMULAS = [
    Formula(401, 'FMACD.FML', 'FMACD', '平滑异同移动平均线(公式)', 'FMCD',
            [('SHORT', '短期', 2, 200, 12), ('LONG', '长期', 2, 200, 26),
             ('MID', '平滑', 2, 200, 9)],
            [('DIF', 'LINE'), ('DEA', 'LINE'), ('MACD', 'TBAR')], [],
            ['DIF = IF(REF(RECPTR,0) < MAX(SHORT,LONG), 0, EMA(CLOSE,SHORT)-EMA(CLOSE,LONG))',
             'DEA = EMA(DIF,MID)',
             'MACD = 2*(DIF-DEA)']),
    Formula(402, 'MADIFF.FML', 'MADIFF', '均线差(公式)', 'MADF',
            [('SHORT', '短期', 1, 250, 5), ('LONG', '长期', 1, 250, 10)],
            [('DIFF', 'LINE')], [],
            ['DIFF = MA(CLOSE,SHORT)-MA(CLOSE,LONG)']),
    Formula(403, 'CHANNEL.FML', 'CHANNEL', '价格通道(公式)', 'PCHN',
            [('N', '周期', 2, 250, 20)],
            [('UPPER', 'LINE'), ('LOWER', 'LINE'), ('MID', 'LINE'), ('PRICE', 'LINE')], [],
            ['UPPER = NMAX(HIGH,N)',
             'LOWER = NMIN(LOW,N)',
             'MID = (UPPER+LOWER)/2',
             'PRICE = REF(CLOSE,0)']),
    Formula(404, 'VRATIO.FML', 'VRATIO', '量比(公式)', 'VRAT',
            [('N', '周期', 1, 100, 5), ('M', '均线', 1, 100, 10)],
            [('RATIO', 'LINE'), ('RATIOMA', 'LINE')], ['AVGVOL'],
            ['AVGVOL = IF(REF(RECPTR,0) < N, 0, MA(VOLUME,N))',
             'RATIO = IF(AVGVOL > 0, REF(VOLUME,0)/AVGVOL, 1)',
             'RATIOMA = MA(RATIO,M)']),
]


def _formulas():
    return list(FORMULAS)


def _formula_indicator(formula):
    """The kind-200 definition of a formula: its lines are the RESULT names, its
    parameter block holds the PARAM defaults."""
    return Indicator(formula.id, formula.name, formula.title, [n for n, _ in formula.results],
                     [(label, default) for _, label, _, _, default in formula.params],
                     formula=formula)


def _indicators(formulas):
    """The built-in definitions, then the formula indicators; an id used twice
    would hide the later definition."""
    indicators = list(INDICATORS) + [_formula_indicator(f) for f in formulas]
    ids = [i.id for i in indicators]
    if (len(set(ids)) != len(ids) or WRAP_ID in ids
            or not all(1 <= i < FIRST_INTRADAY_ID for i in ids)):
        raise ValueError('indicator ids are not unique ids of definitions: %s' % ids)
    return indicators
