"""The markets of an installation: the listed and made-up stocks, their closing
snapshots, the futures markets and the time-zone table."""

import random

import demomarket

from .records import (MAX_MARKETS, Market, Quote, Stock, TradingClass, ZONE_ENTRIES_PER_MARKET,
                      _clock_word, _float32, _rng)


TRADING_DATE = 20061208      # default today
CLOCK_TIME = 1030            # default clock time of the markets, hhmm
STOCK_SESSIONS = [(9 * 60 + 30, 11 * 60 + 30), (13 * 60, 15 * 60)]
FUTURES_SESSIONS = [(9 * 60, 10 * 60 + 15), (10 * 60 + 30, 11 * 60 + 30),
                    (13 * 60 + 30, 15 * 60)]
LARGE_MARKETS = 16
LARGE_STOCKS = 4096
DEFAULT_CAPACITY = 256

# (code, name, previous close in 1/100)
SH_INDEXES = [
    ('000001', '上证指数', 210000), ('000002', 'A股指数', 220000),
    ('000003', 'B股指数', 12000), ('000010', '上证180', 450000),
    ('000016', '上证50', 130000),
]
SH_STOCKS = [
    ('600000', '浦发银行'), ('600001', '邯郸钢铁'), ('600004', '白云机场'),
    ('600005', '武钢股份'), ('600006', '东风汽车'), ('600007', '中国国贸'),
    ('600008', '首创股份'), ('600009', '上海机场'), ('600010', '包钢股份'),
    ('600011', '华能国际'), ('600012', '皖通高速'), ('600015', '华夏银行'),
    ('600016', '民生银行'), ('600018', '上港集团'), ('600019', '宝钢股份'),
    ('600026', '中海发展'), ('600028', '中国石化'), ('600029', '南方航空'),
    ('600030', '中信证券'), ('600036', '招商银行'), ('600048', '保利地产'),
    ('600050', '中国联通'), ('600100', '同方股份'), ('600104', '上海汽车'),
    ('600519', '贵州茅台'), ('600585', '海螺水泥'), ('600600', '青岛啤酒'),
    ('600887', '伊利股份'), ('601398', '工商银行'), ('601988', '中国银行'),
]
# The demo's Shenzhen market: (code, name, previous close in 1/100) and (code, name).
SZ_INDEXES = [
    ('399001', '深证成指', 1050000), ('399002', '深成指R', 1200000),
    ('399003', '成份B指', 55000), ('399005', '中小板指', 250000),
    ('399106', '深证综指', 50000),
]
SZ_STOCKS = [
    ('000001', '深发展Ａ'), ('000002', '万科Ａ'), ('000063', '中兴通讯'),
    ('000069', '华侨城Ａ'), ('000157', '中联重科'), ('000338', '潍柴动力'),
    ('000402', '金融街'), ('000527', '美的电器'), ('000568', '泸州老窖'),
    ('000623', '吉林敖东'), ('000651', '格力电器'), ('000725', '京东方Ａ'),
    ('000792', '盐湖钾肥'), ('000800', '一汽轿车'), ('000858', '五粮液'),
    ('000895', '双汇发展'), ('000898', '鞍钢股份'), ('000932', '华菱管线'),
    ('002024', '苏宁电器'), ('002142', '宁波银行'),
]
# The demo's prices and volumes as a trader knows them: the listed stocks' previous
# closes in 1/100 (the made-up stocks draw theirs), and each index's share of its
# market's volume (the composite indexes all of it, a component index its part).
LISTED_PRICES = {
    '600000': 1500, '600001': 400, '600004': 900, '600005': 450, '600006': 400,
    '600007': 600, '600008': 700, '600009': 1500, '600010': 350, '600011': 800,
    '600012': 550, '600015': 500, '600016': 650, '600018': 500, '600019': 650,
    '600026': 1100, '600028': 800, '600029': 450, '600030': 2800, '600036': 1300,
    '600048': 2500, '600050': 350, '600100': 1200, '600104': 800, '600519': 8800,
    '600585': 2200, '600600': 1500, '600887': 2600, '601398': 400, '601988': 400,
    '000001': 1500, '000002': 1300, '000063': 3500, '000069': 1600, '000157': 1400,
    '000338': 3000, '000402': 1400, '000527': 1500, '000568': 2400, '000623': 2000,
    '000651': 2400, '000725': 300, '000792': 1600, '000800': 1000, '000858': 2000,
    '000895': 2600, '000898': 900, '000932': 500, '002024': 3500, '002142': 1000,
}
INDEX_SHARES = {
    '000001': 1.0, '000002': 0.96, '000003': 0.04, '000010': 0.55, '000016': 0.32,
    '399001': 0.62, '399002': 0.62, '399003': 0.03, '399005': 0.14, '399106': 1.0,
}


def volume_scale(code, price, index=False):
    """How much a demo stock trades: a level of its own, drawn from its code, and more
    shares of a cheap stock than of a dear one; an index's share of its market."""
    if index:
        return INDEX_SHARES.get(code, 0.5)
    return random.Random('volume:' + code).uniform(0.3, 2.5) * (1500 / max(100, price)) ** 0.5


# (product code, short name, base price, price tick)
SHFE_PRODUCTS = [
    ('cu', '沪铜', 66000, 10), ('al', '沪铝', 20000, 5),
    ('ru', '橡胶', 19500, 5), ('fu', '燃油', 3200, 1),
]
DEFAULT_MONTHS = ['0612'] + ['07%02d' % m for m in range(1, 12)]
LARGE_MONTHS = (['0612'] + ['%02d%02d' % (y, m) for y in range(7, 12) for m in range(1, 13)])[:60]

NAME_PREFIXES = ['华夏', '东方', '南方', '北方', '中原', '长江', '海南', '天津', '上海',
                 '广州', '深圳', '江南', '西部', '中国', '金山', '宏达', '新华', '太平',
                 '大众', '光明', '天地', '明星', '兴业', '国泰', '安徽', '湖南', '四川']
NAME_SUFFIXES = ['钢铁', '银行', '电力', '科技', '地产', '汽车', '化工', '医药', '机场',
                 '港口', '证券', '电子', '能源', '建设', '食品', '航空', '纺织', '传媒',
                 '水泥', '交通']
COMMODITY_NAMES = ['大豆', '豆粕', '玉米', '小麦', '棉花', '白糖', '铅材', '镍材', '锡材',
                   '黄金', '白银', '钢材', '线材', '螺纹', '热卷', '焦炭', '焦煤', '甲醇',
                   '玻璃', '纯碱', '尿素', '苹果', '红枣', '菜油', '菜粕', '豆油', '棕榈',
                   '塑料', '沥青', '原油', '纸浆', '鸡蛋', '生猪', '花生']


def _stock_quote(rng, prev):
    """A closing snapshot of a stock priced in 1/100: within the 10% limits, a
    day range around open and last, five bid and five ask levels one tick apart."""
    upper = prev * 11 // 10
    lower = max(1, -(-prev * 9 // 10))
    last = min(upper, max(lower, round(prev * (1 + rng.uniform(-0.095, 0.095)))))
    open_ = min(upper, max(lower, round(prev * (1 + rng.uniform(-0.02, 0.02)))))
    high = min(upper, max(open_, last) + rng.randint(0, max(1, prev // 50)))
    low = max(lower, min(open_, last) - rng.randint(0, max(1, prev // 50)))
    volume = _float32(rng.randint(1, 100000) * 100)
    amount = _float32(volume * (low + high) / 2 / 100)
    bids = [(last - k, _float32(rng.randint(1, 2000) * 100)) for k in range(5)]
    asks = [(last + k + 1, _float32(rng.randint(1, 2000) * 100)) for k in range(5)]
    return Quote(prev, open_, high, low, last, volume, amount,
                 _float32(rng.randint(1, 500) * 100), 0.0,
                 _clock_word(15, 0, rng.randint(0, 3)), bids, asks, 0)


def _index_quote(rng, prev):
    """A closing snapshot of an index: no bid and ask queue."""
    last = round(prev * (1 + rng.uniform(-0.04, 0.04)))
    open_ = round(prev * (1 + rng.uniform(-0.01, 0.01)))
    high = max(open_, last) + rng.randint(0, prev // 100)
    low = min(open_, last) - rng.randint(0, prev // 100)
    volume = _float32(rng.randint(1000, 100000) * 10000)
    amount = _float32(volume * 8.5)
    return Quote(prev, open_, high, low, last, volume, amount, 0.0, 0.0,
                 _clock_word(15, 0, 0), [(0, 0.0)] * 5, [(0, 0.0)] * 5, 0)


def _futures_quote(rng, prev, tick):
    """A closing snapshot of a futures contract: open interest in the amount word
    and a settlement price."""
    def on_tick(x):
        return max(tick, round(x / tick) * tick)
    last = on_tick(prev * (1 + rng.uniform(-0.03, 0.03)))
    open_ = on_tick(prev * (1 + rng.uniform(-0.01, 0.01)))
    high = max(open_, last) + tick * rng.randint(0, 20)
    low = max(tick, min(open_, last) - tick * rng.randint(0, 20))
    settlement = on_tick((high + low + 2 * last) / 4)
    bids = [(last - k * tick, _float32(rng.randint(1, 200))) for k in range(5)]
    asks = [(last + (k + 1) * tick, _float32(rng.randint(1, 200))) for k in range(5)]
    return Quote(prev, open_, high, low, last, _float32(rng.randint(10, 50000)),
                 _float32(rng.randint(1000, 100000)), _float32(rng.randint(1, 50)), 0.0,
                 _clock_word(15, 0, 0), bids, asks, settlement)


def _securities_market(index, seed, name, directory, count, index_count, listed=None,
                       lifelike=False):
    """A stock market: class 0 the indexes, class 1 the stocks. Market 0 begins
    with the real Shanghai list, and a market given `listed` (its class name, indexes
    and stocks) with that one; further codes are made up. A lifelike market (the
    demo's) prices its listed stocks as traders know them and gives each stock and
    index a volume level of its own."""
    rng = _rng(seed, index, 1)
    if listed is None:
        listed = ('上证A股', SH_INDEXES, SH_STOCKS) if index == 0 else ('A股', [], [])
    class_name, listed_indexes, listed_stocks = listed
    market = Market(index, 1, name, directory, directory, 8, 9 * 60,
                    max(DEFAULT_CAPACITY, count),
                    [TradingClass('指数板块', True, list(STOCK_SESSIONS)),
                     TradingClass(class_name, False, list(STOCK_SESSIONS))])
    indexes = list(listed_indexes)
    used = {code for code, _, _ in indexes}
    n = 0
    while len(indexes) < index_count:
        n += 1
        code = '%06d' % n if index == 0 else '9%02d%03d' % (index // 2, n)
        if code not in used:
            used.add(code)
            indexes.append((code, '指数%02d' % (len(indexes) + 1), rng.randint(800, 5000) * 100))
    stocks = list(listed_stocks)
    used.update(code for code, _ in stocks)
    base = 600000 if index == 0 else (index // 2) * 10000
    n = 0
    while len(indexes) + len(stocks) < count:
        code = '%06d' % (base + n)
        n += 1
        if code not in used:
            used.add(code)
            stocks.append((code, rng.choice(NAME_PREFIXES) + rng.choice(NAME_SUFFIXES)))
    for code, sname, prev in indexes[:count]:
        market.stocks.append(Stock(len(market.stocks), 0, code, sname, 100, 100, 2,
                                   _index_quote(rng, prev)))
        if lifelike:
            market.stocks[-1].volume_scale = volume_scale(code, prev, index=True)
    for code, sname in stocks:
        prev = rng.randint(300, 6000)
        if lifelike:
            prev = LISTED_PRICES.get(code, prev)
        market.stocks.append(Stock(len(market.stocks), 1, code, sname, 100, 100, 2,
                                   _stock_quote(rng, prev)))
        if lifelike:
            market.stocks[-1].volume_scale = volume_scale(code, prev)
    first_index = market.stocks[0]
    shares = [s for s in market.stocks if s.class_index == 1]
    first_index.quote.volume = _float32(sum(s.quote.volume for s in shares))
    first_index.quote.amount = _float32(sum(s.quote.amount for s in shares))
    _count_advancers(market)
    return market


def _count_advancers(market):
    """The counts in the quote of a market's index: stocks, advancers, decliners."""
    shares = [s for s in market.stocks if s.class_index == 1]
    market.stocks[0].quote.counts = (
        len(shares),
        sum(1 for s in shares if s.quote.last and s.quote.last > s.quote.prev_close),
        sum(1 for s in shares if s.quote.last and s.quote.last < s.quote.prev_close))


def dated_months(today):
    """Twelve delivery months from today's, as yymm: the months a trader finds listed."""
    year, month = today // 10000, today // 100 % 100
    return ['%02d%02d' % ((year + (month - 1 + k) // 12) % 100, (month - 1 + k) % 12 + 1)
            for k in range(12)]


def month_code(code, months):
    """A Shanghai futures code of the default months (cu0701) as an installation whose
    contracts are those of `months` names it: the month at the same place."""
    if code[2:] not in DEFAULT_MONTHS:
        return code
    return code[:2] + months[DEFAULT_MONTHS.index(code[2:])]


def _futures_market(index, seed, name, directory, count, letter_pairs, months=DEFAULT_MONTHS):
    """A futures market of one class with the futures hours. The Shanghai futures
    market (folder shfe) begins with the metals, rubber and fuel oil contracts of
    `months`; further products take letter pairs from `letter_pairs`."""
    rng = _rng(seed, index, 2)
    market = Market(index, 2, name, directory, directory, 8, 8 * 60 + 50,
                    max(DEFAULT_CAPACITY, count),
                    [TradingClass('期货合约', False, list(FUTURES_SESSIONS))],
                    code_padding='space')
    products = [(code, pname, price, tick, months)
                for code, pname, price, tick in (SHFE_PRODUCTS if directory == 'shfe' else [])]
    while sum(len(p[4]) for p in products) < count:
        tick = rng.choice([1, 2, 5, 10])
        products.append((letter_pairs.pop(), rng.choice(COMMODITY_NAMES),
                         rng.randint(200, 8000) * tick, tick, LARGE_MONTHS))
    for code, pname, price, tick, months in products:
        for month in months:
            if len(market.stocks) == count:
                return market
            prev = max(tick, round(price * (1 + rng.uniform(-0.02, 0.02)) / tick) * tick)
            market.stocks.append(Stock(len(market.stocks), 0, code + month, pname + month,
                                       1, 1, 0, _futures_quote(rng, prev, tick), tick))
    return market


def _demo_market(index, seed):
    """The demo's futures market: its codes are the order bridge's 6-digit product
    codes, its previous closes those the gateway's --demo prices its contracts at."""
    rng = _rng(seed, index, 3)
    market = Market(index, 2, demomarket.MARKET_NAME, demomarket.MARKET_DIRECTORY,
                    demomarket.MARKET_DIRECTORY, 8, 8 * 60 + 50, DEFAULT_CAPACITY,
                    [TradingClass('期货合约', False, list(FUTURES_SESSIONS))])
    for code, product, month in demomarket.contracts():
        _, _, _, name, price, tick, _, _ = product
        prev = demomarket.previous_close(price, tick, month)
        market.stocks.append(Stock(len(market.stocks), 0, code, '%s%02d' % (name, month),
                                   1, 1, 0, _futures_quote(rng, prev, tick), tick))
    return market


def _time_zones(markets):
    presets = [('北京时间', 8), ('香港时间', 8), ('东京时间', 9), ('伦敦时间', 0),
               ('纽约时间', -5), ('芝加哥时间', -6)]
    return {
        'current': 0,
        'base': [markets[m].hour_offset if m < len(markets) else 8 for m in range(MAX_MARKETS)],
        'stored': [('北京时间', 0)] * (MAX_MARKETS * ZONE_ENTRIES_PER_MARKET),
        'presets': presets,
    }
