"""The writers of the settings, market description, market data, news, alarm,
indicator and formula files."""

import os

from .records import (ALARM_HEAD, ALARM_MAGIC, ALARM_RECORD, CLASS_RECORD, DBF_FIELD,
    DBF_HEADER, EX_RIGHTS, FORMULA_HEADER_LENGTHS, FORMULA_NAME_LENGTH, FORMULA_STYLES,
    FORMULA_VARIABLE_LENGTH, INDEX_COUNTS, INDEX_COUNTS_OFFSET, INDEX_RECORD,
    INDICATOR_FREQUENT, KLINE, LIMIT_OFF, MARKET_HEAD, MARKET_RECORD_SIZE, MARKET_TAIL,
    MAX_ALARMS, MAX_CLASSES, MAX_FORMULA_PARAMS, MAX_FORMULA_RESULTS, MAX_FORMULA_VARIABLES,
    MAX_INDICATORS, MAX_MARKETS, MAX_NEWS, MAX_PRESETS, MAX_SESSIONS, NEWS_RECORD,
    PARAMS_PER_SET, PARAM_BLOCK, PERIOD_SETS, REAL_QUOTE, REFLINE, STOCK_STATIC, SYSTIME_SIZE,
    TICK, TIME_ZONE_ENTRY, TIME_ZONE_HEAD, USED_PERIODS)
from .walk import packed_datetime, walks_json
from .content import NEWS, PARAM_INPUT_LENGTH, _article


def gbk_field(text, size, terminated=True):
    """GBK bytes of `text` for a fixed field; refuses text that does not fit."""
    data = text.encode('gbk')
    if len(data) > size - (1 if terminated else 0):
        raise ValueError('%r does not fit a %d-byte field' % (text, size))
    return data


def existing_spelling(path):
    """`path` with each of its names spelt as a file or folder already there spells
    it, without regard to case, as the programs' file layer resolves them: a kept
    installation where the terminal wrote data/sh/tick/600000.TIK gets that file
    rewritten, never a 600000.tik beside it."""
    head, name = os.path.split(path)
    if not name:
        return path
    if head and head != path:
        head = existing_spelling(head)
    there = os.path.join(head, name)
    if os.path.lexists(there):
        return there
    try:
        names = os.listdir(head or '.')
    except OSError:
        return there
    folded = name.casefold()
    return next((os.path.join(head, n) for n in sorted(names) if n.casefold() == folded), there)


def write_binary(path, data, private=False):
    """Writes the file, under the spelling of a name already there; a private one
    (it holds or will hold a password) is made readable by its owner only, from its
    creation on."""
    path = existing_spelling(path)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    if not private:
        with open(path, 'wb') as f:
            f.write(data)
        return path
    fd = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
    with os.fdopen(fd, 'wb') as f:
        os.fchmod(f.fileno(), 0o600)
        f.write(data)
    return path


def write_text(path, lines, private=False):
    """A GBK text file with CRLF line ends."""
    return write_binary(path, ''.join(line + '\r\n' for line in lines).encode('gbk'), private)


def ini_lines(sections):
    lines = []
    for name, entries in sections:
        if lines:
            lines.append('')
        lines.append('[%s]' % name)
        lines.extend('%s=%s' % (key, value) for key, value in entries)
    return lines


def write_settings(cfg_dir, model):
    """CFG/SETTING.INI: paths, parameters, display keys, web links and the themes."""
    sections = list(model.settings)
    for n, theme in enumerate(model.themes):
        sections.append(('Color%d' % n, [('Name', theme['name'])] +
                         [('Color%02d' % (i + 1), str(c)) for i, c in enumerate(theme['colours'])]))
        for _, _, face in theme['fonts']:
            gbk_field(face, 15)
        sections.append(('Font%d' % n, [('Font%02d' % (i + 1), '%d,%02d,%s' % f)
                                        for i, f in enumerate(theme['fonts'])]))
    return [write_text(os.path.join(cfg_dir, 'SETTING.INI'), ini_lines(sections))]


def pack_market_record(market):
    if len(market.classes) > MAX_CLASSES:
        raise ValueError('market %d has more than %d classes' % (market.index, MAX_CLASSES))
    out = bytearray(MARKET_HEAD.pack(
        0, market.market_type, gbk_field(market.name, 15), gbk_field(market.directory, 9),
        gbk_field(market.extension, 11), market.hour_offset, market.day_start,
        market.capacity, len(market.classes)))
    for c in range(MAX_CLASSES):
        if c < len(market.classes):
            cls = market.classes[c]
            if len(cls.sessions) > MAX_SESSIONS:
                raise ValueError('class %r has more than %d sessions' % (cls.name, MAX_SESSIONS))
            starts = [s for s, _ in cls.sessions] + [0] * (MAX_SESSIONS - len(cls.sessions))
            ends = [e for _, e in cls.sessions] + [0] * (MAX_SESSIONS - len(cls.sessions))
            out += CLASS_RECORD.pack(1 if cls.index_class else 0,
                                     gbk_field(cls.name, 8, terminated=False),
                                     len(cls.sessions), *starts, *ends, 0, 0)
        else:
            out += bytes(CLASS_RECORD.size)
    out += bytes(MARKET_TAIL)
    assert len(out) == MARKET_RECORD_SIZE
    return bytes(out)


def write_market_description(cfg_dir, model):
    """CFG/mkinfo.cfg: one 1504-byte record per market."""
    if len(model.markets) > MAX_MARKETS:
        raise ValueError('more than %d markets' % MAX_MARKETS)
    return [write_binary(os.path.join(cfg_dir, 'mkinfo.cfg'),
                         b''.join(pack_market_record(m) for m in model.markets))]


def pack_stock_static(market, stock):
    code = gbk_field(stock.code, 7, terminated=False)
    if market.code_padding == 'space':
        code = code.ljust(7, b' ')
    return STOCK_STATIC.pack(market.index, stock.class_index, code, gbk_field(stock.name, 9),
                             stock.divisor, stock.unit, stock.decimals, stock.index)


def write_name_table(data_dir, market):
    """data/<dir>/nametbl.<ext>: one StockStaticRecord per stock."""
    if len(market.stocks) > market.capacity:
        raise ValueError('market %d holds more stocks than its capacity' % market.index)
    return [write_binary(os.path.join(data_dir, market.directory, 'nametbl.' + market.extension),
                         b''.join(pack_stock_static(market, s) for s in market.stocks))]


def pack_real_quote(quote):
    words = [quote.prev_close, quote.open, quote.high, quote.low, quote.last,
             quote.volume, quote.amount, quote.last_volume, quote.fast_change, quote.time]
    for price, volume in quote.bids + quote.asks:
        words += [price, volume]
    words.append(quote.settlement)
    out = bytearray(REAL_QUOTE.pack(*words))
    if quote.counts is not None:
        INDEX_COUNTS.pack_into(out, INDEX_COUNTS_OFFSET, *quote.counts)
    return bytes(out)


def write_quote_snapshot(data_dir, market):
    """data/<dir>/real.<ext>: one RealQuoteRecord per stock, in name-table order."""
    return [write_binary(os.path.join(data_dir, market.directory, 'real.' + market.extension),
                         b''.join(pack_real_quote(s.quote) for s in market.stocks))]


def write_trading_dates(data_dir, model):
    """data/realdata.ini: the trading date of each market's quote snapshot."""
    return [write_text(os.path.join(data_dir, 'realdata.ini'), ini_lines(
        [('DATA', [('DYNDATE%02d' % m.index, str(model.trading_date)) for m in model.markets])]))]


def write_time_zones(cfg_dir, model):
    """CFG/systime.dat: the time-zone table with its presets."""
    tz = model.time_zones
    if len(tz['presets']) > MAX_PRESETS:
        raise ValueError('more than %d time-zone presets' % MAX_PRESETS)
    out = TIME_ZONE_HEAD.pack(len(tz['presets']), tz['current'], *tz['base'])
    for name, hours in tz['stored']:
        out += TIME_ZONE_ENTRY.pack(hours, gbk_field(name, 32))
    for i in range(MAX_PRESETS):
        name, hours = tz['presets'][i] if i < len(tz['presets']) else ('', 0)
        out += TIME_ZONE_ENTRY.pack(hours, gbk_field(name, 32))
    assert len(out) == SYSTIME_SIZE
    return [write_binary(os.path.join(cfg_dir, 'systime.dat'), out)]


def block_lines(model, block):
    """Member lines "<market digit><class digit><code>" of a block file section."""
    lines = []
    for market_index, code in block.members:
        market = model.markets[market_index]
        stock = next(s for s in market.stocks if s.code == code)
        if market_index > 9 or stock.class_index > 9:
            raise ValueError('block member %s of market %d has no one-digit line form'
                             % (code, market_index))
        lines.append('%d%d%s' % (market_index, stock.class_index, code))
    return lines


def block_file_lines(model, blocks):
    """Sections of member lines with no blank lines: every line of a section is
    read as a member."""
    lines = []
    for block in blocks:
        gbk_field(block.name, 17)
        lines.append('[%s]' % block.name)
        lines.extend(block_lines(model, block))
    return lines


def write_system_blocks(cfg_dir, model):
    """CFG/blkinfo.ini (the [Groups] list, name=file) and the groups' block files."""
    written = []
    for group in model.system_groups:
        gbk_field(group.name, 17)
        written.append(write_text(os.path.join(cfg_dir, group.file),
                                  block_file_lines(model, group.blocks)))
    written.append(write_text(os.path.join(cfg_dir, 'blkinfo.ini'), ini_lines(
        [('Groups', [(g.name, g.file) for g in model.system_groups])])))
    return written


def write_user_blocks(cfg_dir, model):
    """CFG/blocks.ini: the user's own blocks."""
    return [write_text(os.path.join(cfg_dir, 'blocks.ini'),
                       block_file_lines(model, model.user_blocks))]


def pack_dbf(fields, records, date):
    """A dBASE III table. fields: [(name, type 'C' or 'N', length)]; records: rows
    of values; text is left-aligned, numbers right-aligned, both space-padded."""
    record_length = 1 + sum(length for _, _, length in fields)
    header_length = DBF_HEADER.size + DBF_FIELD.size * len(fields) + 1
    year, month, day = date // 10000, date // 100 % 100, date % 100
    out = bytearray(DBF_HEADER.pack(3, year - 1900, month, day, len(records),
                                    header_length, record_length, 0x7A))
    for name, kind, length in fields:
        out += DBF_FIELD.pack(name.encode('ascii'), kind.encode('ascii'), length, 0)
    out += b'\x0d'
    for row in records:
        out += b' '
        for (name, kind, length), value in zip(fields, row):
            text = str(value).encode('gbk')
            if len(text) > length:
                raise ValueError('%r does not fit field %s' % (value, name))
            out += text.rjust(length, b' ') if kind == 'N' else text.ljust(length, b' ')
    out += b'\x1a'
    return bytes(out)


BROKER_FIELDS = [('IDS', 'N', 6), ('BROKERNAME', 'C', 30)]


def write_broker_list(cfg_dir, model):
    """CFG/Brokerlist.dbf: first broker number of each range (ascending) and name."""
    return [write_binary(os.path.join(cfg_dir, 'Brokerlist.dbf'),
                         pack_dbf(BROKER_FIELDS, model.brokers, model.trading_date))]


def pack_bar(bar):
    return KLINE.pack(packed_datetime(bar.date, bar.hhmm), bar.close, bar.open, bar.high,
                      bar.low, bar.volume, bar.amount, bar.advances, bar.declines)


def history_path(data_dir, model, history, folder, extension):
    """data/<dir>/<folder>/<code>.<extension>"""
    directory = model.markets[history.market].directory
    return os.path.join(data_dir, directory, folder, history.code + '.' + extension)


def write_day_history(data_dir, model):
    """data/<dir>/day/<code>.day: one bar per trading day, dated without a time."""
    return [write_binary(history_path(data_dir, model, h, 'day', 'day'),
                         b''.join(pack_bar(b) for b in h.days)) for h in model.histories]


def write_min5_history(data_dir, model):
    """data/<dir>/min/<code>.min: 5-minute bars, each dated at its end."""
    return [write_binary(history_path(data_dir, model, h, 'min', 'min'),
                         b''.join(pack_bar(b) for b in h.min5)) for h in model.histories]


def write_min1_history(data_dir, model):
    """data/<dir>/min1/<code>.m1: one bar per trading minute of the class, the
    opening minute first, each dated at its end."""
    return [write_binary(history_path(data_dir, model, h, 'min1', 'm1'),
                         b''.join(pack_bar(b) for b in h.min1)) for h in model.histories]


def pack_tick(tick):
    return TICK.pack(packed_datetime(tick.date, tick.hhmm), tick.price, tick.volume,
                     tick.amount, tick.side)


def write_ticks(data_dir, model):
    """data/<dir>/tick/<code>.tik: today's deals so far; <code>.tck: the deals of
    the trading day before, then today's."""
    written = []
    for h in model.histories:
        written.append(write_binary(history_path(data_dir, model, h, 'tick', 'tik'),
                                    b''.join(pack_tick(t) for t in h.ticks)))
        written.append(write_binary(history_path(data_dir, model, h, 'tick', 'tck'),
                                    b''.join(pack_tick(t) for t in h.earlier_ticks + h.ticks)))
    return written


def pack_ex_rights(event):
    return EX_RIGHTS.pack(packed_datetime(event.date), event.bonus, event.rights,
                          event.rights_price, event.dividend, event.conversion)


def write_weights(data_dir, model):
    """data/<dir>/weight/<code>.wgt: the stock's ex-rights events, oldest first."""
    return [write_binary(history_path(data_dir, model, h, 'weight', 'wgt'),
                         b''.join(pack_ex_rights(e) for e in h.weights))
            for h in model.histories if h.weights]


SERVER_FOLDER = 'server'


def write_market_data(cfg_dir, data_dir, model):
    """The market: its description, trading dates, name tables, quote snapshots,
    history, ticks and ex-rights files."""
    written = (write_market_description(cfg_dir, model) + write_trading_dates(data_dir, model)
               + write_day_history(data_dir, model) + write_min5_history(data_dir, model)
               + write_min1_history(data_dir, model) + write_ticks(data_dir, model)
               + write_weights(data_dir, model))
    for market in model.markets:
        written += write_name_table(data_dir, market) + write_quote_snapshot(data_dir, market)
    return written


def write_server_market(root, model):
    """server/: the data server's own copy of the market, laid out as under CFG/ and
    data/ (the terminal writes into data/, never here), and server/walks.json, the
    walks by which the server makes the day's deals as the maker made them."""
    folder = os.path.join(root, SERVER_FOLDER)
    return (write_market_data(os.path.join(folder, 'cfg'), os.path.join(folder, 'data'), model)
            + [write_binary(os.path.join(folder, 'walks.json'), walks_json(model).encode())])


def news_file_name(item):
    return '%08d.txt' % item.id


def pack_news(item):
    if item.news_type < 1 or item.news_type >= 1 << 31:
        raise ValueError('news type %d out of range' % item.news_type)
    when = (item.date % 1000000) | (item.hhmm << 20)
    return NEWS_RECORD.pack(item.news_type << 1 | (1 if item.read else 0), when, item.id,
                            gbk_field(item.title, 80), news_file_name(item).encode('ascii'))


def write_news(data_dir, model):
    """data/info/news.ntl (oldest first) and data/info/<id>.txt, the articles."""
    if len(model.news) > MAX_NEWS:
        raise ValueError('more than %d news records' % MAX_NEWS)
    info = os.path.join(data_dir, 'info')
    written = [write_binary(os.path.join(info, 'news.ntl'),
                            b''.join(pack_news(item) for item in model.news))]
    for item in model.news:
        if item.article is not None:
            written.append(write_text(os.path.join(info, news_file_name(item)), item.article))
    return written


def restore_news_articles(root):
    """Writes again the articles of the installation's headlines that are the
    maker's and have lost their file: the terminal deletes an item's article when
    the item comes again from a server (its index starts afresh with a new
    server), and the simulated server answers article requests only from these
    files. Returns the files written."""
    info = os.path.join(root, 'data', 'info')
    try:
        with open(os.path.join(info, 'news.ntl'), 'rb') as f:
            raw = f.read()
    except OSError:
        return []
    known = {title.encode('gbk'): paragraphs for _, _, _, _, title, paragraphs, _ in NEWS}
    written = []
    for i in range(len(raw) // NEWS_RECORD.size):
        fields = NEWS_RECORD.unpack_from(raw, i * NEWS_RECORD.size)
        title, name = fields[3].split(b'\0', 1)[0], fields[4].split(b'\0', 1)[0]
        paragraphs = known.get(title)
        if paragraphs is None or not name or os.path.basename(name) != name:
            continue
        path = os.path.join(info, name.decode('latin-1'))
        if not os.path.exists(path):
            written.append(write_text(path, _article(title.decode('gbk'), paragraphs)))
    return written


def limit_value(limit):
    return LIMIT_OFF if limit is None else limit


def pack_alarm(alarm):
    return ALARM_RECORD.pack(*(alarm.trigger_time or (0,) * 8), alarm.reason,
                             alarm.market, alarm.stock, alarm.price,
                             *(limit_value(x) for x in (alarm.upper, alarm.lower,
                                                        alarm.deal_volume, alarm.volume,
                                                        alarm.amount)))


# The news types of the demo's news (type id: name), all shown, and the one
# branch of type 1: its title, then the keywords that pick its titles.
NEWS_TYPES = [(1, '财经要闻'), (2, '证券市场'), (3, '上市公司'), (4, '期货资讯')]
NEWS_BRANCHES = [(1, 1, ['大盘', '上证指数', '两市'])]


def write_news_types(cfg_dir, model):
    """CFG/NEWSTYPE.INI: the filter of the types shown, their names and branches."""
    mask = [0, 0, 0, 0]
    for type_id, _ in NEWS_TYPES:
        mask[(type_id - 1) // 32] |= 1 << ((type_id - 1) % 32)
    signed = [m - (1 << 32) if m >= 1 << 31 else m for m in mask]
    entries = [('Filter', ','.join(str(m) for m in signed))]
    entries += [('ID%d' % type_id, name) for type_id, name in NEWS_TYPES]
    entries += [('ID%d_BRANCH%d' % (type_id, k), ','.join(words)) for type_id, k, words in NEWS_BRANCHES]
    return [write_text(os.path.join(cfg_dir, 'NEWSTYPE.INI'), ini_lines([('NEWSTYPE', entries)]))]


def write_alarms(cfg_dir, model):
    """CFG/ALARM.SET: magic, flags, then the pending and the triggered alarms."""
    alarms = model.pending_alarms + model.triggered_alarms
    if len(alarms) > MAX_ALARMS:
        raise ValueError('more than %d alarms' % MAX_ALARMS)
    return [write_binary(os.path.join(cfg_dir, 'ALARM.SET'),
                         ALARM_HEAD.pack(ALARM_MAGIC, model.alarm_flags)
                         + b''.join(pack_alarm(a) for a in alarms))]


def pack_refline(line):
    return REFLINE.pack(line.indicator, line.market, gbk_field(line.code, 12),
                        *line.shown, *line.levels)


def write_reflines(cfg_dir, model):
    """CFG/refline.dat: one record per indicator and stock, in saving order."""
    return [write_binary(os.path.join(cfg_dir, 'refline.dat'),
                         b''.join(pack_refline(r) for r in model.reflines))]


def pack_indicator(indicator):
    if len(indicator.lines) > 8 or len(indicator.params) > PARAMS_PER_SET:
        raise ValueError('indicator %d has more than 8 lines or parameters' % indicator.id)
    if not (0 <= indicator.kind <= 9 or indicator.formula):
        raise ValueError('indicator %d has no category' % indicator.id)
    names = [gbk_field(n, 8) for n in indicator.lines] + [b''] * (8 - len(indicator.lines))
    formula_file = gbk_field(indicator.formula.file, 32) if indicator.formula else b''
    return INDEX_RECORD.pack(indicator.id, INDICATOR_FREQUENT if indicator.frequent else 0, 0,
                             indicator.kind, len(indicator.lines), gbk_field(indicator.name, 12),
                             gbk_field(indicator.description, 47), gbk_field(indicator.hotkey, 5),
                             *names, formula_file)


def pack_parameter_block(indicator):
    values = indicator.parameter_set()
    sets = [values if s in USED_PERIODS else [0] * PARAMS_PER_SET for s in range(PERIOD_SETS)]
    return PARAM_BLOCK.pack(*(v for one in sets for v in one))


def parameter_label_sections(model):
    """[Index#<id>] of every indicator with parameters: the count and, per
    parameter, "<label> ,<input length>,<default>" (the label ends at the blank)."""
    sections = []
    for indicator in model.indicators:
        if not indicator.params:
            continue
        entries = [('ParaNum', str(len(indicator.params)))]
        for i, (label, default) in enumerate(indicator.params):
            if not label or any(c.isspace() for c in label):
                raise ValueError('parameter label %r of indicator %d is empty or has a blank'
                                 % (label, indicator.id))
            entries.append(('Para%d' % (i + 1), '%s ,%d,%d' % (label, PARAM_INPUT_LENGTH, default)))
        sections.append(('Index#%d' % indicator.id, entries))
    return sections


def write_indicator_tables(cfg_dir, model):
    """CFG/INDEX.DAT (definitions), CFG/IDXPARA.TBL (a parameter block per definition,
    in the same order) and CFG/IdxPara.ini (the parameter dialog's labels and
    defaults)."""
    if len(model.indicators) > MAX_INDICATORS:
        raise ValueError('more than %d indicator definitions' % MAX_INDICATORS)
    return [
        write_binary(os.path.join(cfg_dir, 'INDEX.DAT'),
                     b''.join(pack_indicator(i) for i in model.indicators)),
        write_binary(os.path.join(cfg_dir, 'IDXPARA.TBL'),
                     b''.join(pack_parameter_block(i) for i in model.indicators)),
        write_text(os.path.join(cfg_dir, 'IdxPara.ini'),
                   ini_lines(parameter_label_sections(model))),
    ]


def _formula_word(word, length, what):
    if not (word.isascii() and word[:1].isalpha() and word.isalnum() and word.isupper()
            and len(word) <= length):
        raise ValueError('%s %r is no upper-case word of at most %d letters and digits'
                         % (what, word, length))
    return word


def formula_lines(formula):
    """The text of a formula file: the INDEXDEF header, the PARAM, RESULT and VAR
    declarations and the BEGIN statements, each section closed by END; refuses
    declarations beyond the language's limits."""
    what = 'formula %s' % formula.file
    if (len(formula.params) > MAX_FORMULA_PARAMS or len(formula.results) > MAX_FORMULA_RESULTS
            or len(formula.variables) > MAX_FORMULA_VARIABLES):
        raise ValueError('%s declares more than %d parameters, %d results or %d variables'
                         % (what, MAX_FORMULA_PARAMS, MAX_FORMULA_RESULTS, MAX_FORMULA_VARIABLES))
    header = [('NAME', formula.name), ('TITLE', formula.title), ('KEY', formula.key)]
    for key, value in header:
        if not value or len(value.encode('gbk')) > FORMULA_HEADER_LENGTHS[key]:
            raise ValueError('%s: %s %r is empty or too long' % (what, key, value))
    lines = ['INDEXDEF'] + ['%s:%s' % entry for entry in header] + ['END']
    if formula.params:
        lines.append('PARAM')
        for name, _, minimum, maximum, default in formula.params:
            if not minimum <= default <= maximum:
                raise ValueError('%s: parameter %s defaults outside its range' % (what, name))
            lines.append('%s %d %d %d' % (_formula_word(name, FORMULA_NAME_LENGTH, what),
                                          minimum, maximum, default))
        lines.append('END')
    lines.append('RESULT')
    for name, style in formula.results:
        if style not in FORMULA_STYLES:
            raise ValueError('%s: result %s has no style' % (what, name))
        lines.append('%s %s' % (_formula_word(name, FORMULA_NAME_LENGTH, what), style))
    lines.append('END')
    if formula.variables:
        lines += (['VAR'] + [_formula_word(v, FORMULA_VARIABLE_LENGTH, what)
                             for v in formula.variables] + ['END'])
    return lines + ['BEGIN'] + formula.statements + ['END']


def write_formulas(cfg_dir, model):
    """CFG/<file> of every formula indicator, the file its definition names."""
    return [write_text(os.path.join(cfg_dir, f.file), formula_lines(f)) for f in model.formulas]
