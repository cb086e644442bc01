// The rich edit: rich text written and read back, rich text of other programs,
// plain-text fallback, formatted rich text shown and saved with its formatting,
// saving as rich or plain text, selection and copying, printing to a PDF, and a
// posted Page Down scrolling the text.
#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QDir>
#include <QImage>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "FormsFixture.h"
#include "platform/forms/RtfText.h"
#include "platform/forms/ShownText.h"
#include "platform/forms/TRichEdit.h"
#include "platform/gdi/TClipboard.h"
#include "platform/win/Messages.h"
#include "platform/win/Text.h"
#include "tests/support/PdfPages.h"

using namespace win;
using formstest::PumpUntil;

namespace {

std::string Str(const AnsiString &s) { return std::string(s.c_str(), size_t(s.Length())); }

std::vector<std::string> LinesOf(const TControlItems &items)
{
    std::vector<std::string> out;
    for (int i = 0; i < items.Count(); ++i)
        out.push_back(Str(items.Strings(i)));
    return out;
}

std::vector<std::string> SplitLines(const std::string &text)
{
    TStringList list;
    list.SetText(AnsiString(text.data(), int(text.size())));
    std::vector<std::string> out;
    for (int i = 0; i < list.Count(); ++i)
        out.push_back(Str(list.Strings(i)));
    return out;
}

std::string ReadText(const std::string &rtf)
{
    std::string text;
    EXPECT_TRUE(ReadRtf(rtf, text)) << rtf;
    return text;
}

void WriteBytes(const char *path, const std::string &bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string FileBytes(const char *path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// GBK text whose double-byte characters end in the bytes \, { and }.
const std::string kTrailBytes = "a\x81\x5c" "b\x95\x7b\x95\x7d";

TEST(RtfText, GbkLinesSurviveWriterAndReader)
{
    const std::vector<std::vector<std::string>> cases = {
        {"新闻标题：上证指数收于３０００点", "", "  两个空格", "123 数字开头"},
        {"\tTab{brace}\\back slash", kTrailBytes, ""},
        {""},
        {},
    };
    RtfFont font{"宋体", 12, 0x030201};
    for (const auto &lines : cases) {
        TStringList list;
        for (const auto &line : lines)
            list.Add(AnsiString(line.data(), int(line.size())));
        std::string rtf = WriteRtf(list, font);
        EXPECT_EQ(SplitLines(ReadText(rtf)), lines) << rtf;
    }
    TStringList one;
    one.Add("新");
    one.Add(AnsiString(kTrailBytes.data(), int(kTrailBytes.size())));
    std::string rtf = WriteRtf(one, font);
    for (const char *part : {"{\\rtf1\\ansi\\ansicpg936", "\\fcharset134 \\'cb\\'ce\\'cc\\'e5;", "\\fs24",
                             "\\red1\\green2\\blue3", "\\'d0\\'c2\\par", "\\'81\\'5cb\\'95\\'7b\\'95\\'7d\\par"})
        EXPECT_NE(rtf.find(part), std::string::npos) << part << " in " << rtf;
}

TEST(RtfText, ReadsRichTextOfOtherPrograms)
{
    // As a word processor writes it: Latin and Chinese fonts, Unicode with
    // fallbacks, tables of fonts, colours and styles, document information, a
    // bookmark, a picture and a link field.
    const std::string rtf =
        "{\\rtf1\\ansi\\ansicpg1252\\deff0\\nouicompat{\\fonttbl{\\f0\\fnil\\fcharset0 Calibri;}"
        "{\\f1\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}}\r\n"
        "{\\colortbl ;\\red255\\green0\\blue0;}\r\n"
        "{\\*\\generator Riched20 10.0.19041}{\\info{\\author Someone}{\\title Notes}}\\viewkind4\\uc1 \r\n"
        "\\pard\\sa200\\sl276\\slmult1\\f0\\fs22\\lang9 Caf\\'e9 \\b bold\\b0\\par\r\n"
        "\\f1\\'d6\\'d0\\'ce\\'c4\\f0  and \\u20013?\\u25991?\\par\r\n"
        "{\\stylesheet{\\s0 Normal;}}{\\uc2\\u25991\\'ce\\'c4!}\\par\r\n"
        "Col1\\tab Col2\\line next{\\*\\bkmkstart x}{\\pict\\wmetafile8 0102ff}\\par\r\n"
        "{\\field{\\*\\fldinst HYPERLINK \"http://x\"}{\\fldrslt link}}\\ldblquote q\\rdblquote\\par\r\n"
        "{\\bin4 {}\\}x}}\r\n";
    EXPECT_EQ(SplitLines(ReadText(rtf)), (std::vector<std::string>{"Caf\xA8\xA6 bold", "中文 and 中文", "文!",
                                                                    "Col1\tCol2", "next", "link“q”", "x"}));
}

TEST(RtfText, DamagedRichTextGivesWhatCanBeRead)
{
    const struct {
        const char *rtf;
        const char *text;
    } cases[] = {
        {"{\\rtf1 abc{\\b def", "abcdef"},
        {"{\\rtf1 a}}}}b", "a"},
        {"{\\rtf1 x\\'zzy\\'4", "xzzy4"},
        {"{\\rtf1 \\bin999999 abc}", ""},
        {"{\\rtf1 \\u-3?\\u99999999999999?\\uc-5\\u65 B}", "??AB"},
        {"{\\rtf1 {{{{{{{{{{{{{{{{{{{{{{{{{{{{{{deep}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}", "deep"},
        {"{\\rtf1\\ansicpg99999 \\'e9}", "?"},
        {"{\\rtf1\\", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ReadText(c.rtf), c.text) << c.rtf;
    std::string text = "unchanged";
    EXPECT_FALSE(ReadRtf("plain {\\rtf1 text}", text));
    EXPECT_FALSE(ReadRtf("", text));
    EXPECT_EQ(text, "unchanged");
}

class RichEditTest : public formstest::ControlsOnForm {
protected:
    TRichEdit *NewViewer()
    {
        auto *edit = Add<TRichEdit>();
        edit->ReadOnly = true;
        edit->ScrollBars = ssVertical;
        return edit;
    }
};

TEST_F(RichEditTest, LoadsRichTextOrFallsBackToPlainText)
{
    auto *edit = NewViewer();
    EXPECT_EQ(edit->ClassName(), AnsiString("TRichEdit"));
    const std::string rtf = "{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0\\fcharset134 x;}}\\f0 \\'b9\\'ab\\'b8\\'e6\\par two}";
    WriteBytes("article.txt", rtf);
    WriteBytes("plain.txt", "第一行\r\n第二行\n{\\rtf1 not at the start}");
    ASSERT_TRUE(edit->Lines->LoadFromFile("article.txt"));
    EXPECT_EQ(LinesOf(*edit->Lines), (std::vector<std::string>{"公告", "two"}));
    ASSERT_TRUE(edit->Lines->LoadFromFile("plain.txt"));
    EXPECT_EQ(LinesOf(*edit->Lines), (std::vector<std::string>{"第一行", "第二行", "{\\rtf1 not at the start}"}));
    EXPECT_FALSE(edit->Lines->LoadFromFile("missing.txt"));
    EXPECT_EQ(edit->Lines->Count(), 3);

    edit->PlainText = true;
    ASSERT_TRUE(edit->Lines->LoadFromFile("article.txt"));
    EXPECT_EQ(LinesOf(*edit->Lines), std::vector<std::string>{rtf});

    form->Show();
    auto *widget = static_cast<QTextEdit *>(edit->Widget());
    EXPECT_TRUE(widget->isReadOnly());
    edit->Clear();
    edit->Lines->Add("公告");
    edit->Lines->Add("two");
    EXPECT_EQ(widget->toPlainText(), QStringView(u"公告\ntwo").toString());
}

// A centred red heading in 16 points; a line of four words: plain, bold,
// underlined and italic, in 10 points and the control's colour; a line on the right.
const char kStyled[] =
    "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}}"
    "{\\colortbl ;\\red255\\green0\\blue0;}\r\n"
    "\\pard\\qc\\cf1\\fs32 Title\\par\r\n"
    "\\pard\\cf0\\fs20 WW \\b WW\\b0  \\ul WW\\ulnone  \\i WW\\i0\\par\r\n"
    "\\pard\\qr right\\par\r\n}";

TEST(RtfText, FormattingIsReadAndWrittenBack)
{
    RtfDocument d;
    ASSERT_TRUE(ReadRtf(kStyled, d));
    EXPECT_EQ(SplitLines(d.Text), (std::vector<std::string>{"Title", "WW WW WW WW", "right"}));
    EXPECT_EQ(d.Aligns, (std::vector<RtfAlign>{RtfAlign::Center, RtfAlign::Left, RtfAlign::Right}));
    // The format of the byte at each offset.
    auto at = [](const RtfDocument &doc, size_t offset) {
        RtfCharFormat f;
        for (const RtfDocument::Run &r : doc.Runs)
            if (r.Start <= offset)
                f = r.Format;
        return f;
    };
    const size_t line1 = d.Text.find("WW");
    const RtfCharFormat title = at(d, 0), plain = at(d, line1), bold = at(d, line1 + 3),
                        under = at(d, line1 + 6), italic = at(d, line1 + 9);
    EXPECT_TRUE(title.HasColor);
    EXPECT_EQ(title.Color, COLORREF(0x0000FF));
    EXPECT_EQ(title.HalfPoints, 32);
    EXPECT_EQ(Str(title.Font), "宋体");
    EXPECT_FALSE(plain.HasColor);
    EXPECT_EQ(plain.HalfPoints, 20);
    EXPECT_FALSE(plain.Bold || plain.Italic || plain.Underline);
    EXPECT_TRUE(bold.Bold && !bold.Underline);
    EXPECT_TRUE(under.Underline && !under.Bold);
    EXPECT_TRUE(italic.Italic && !italic.Underline);

    // Written again with black for what has no colour of its own, and read back.
    const std::string rtf = WriteRtf(d, RtfFont{"Tahoma", 9, 0});
    for (const char *part : {"{\\colortbl ;\\red0\\green0\\blue0;\\red255\\green0\\blue0;}", "\\pard\\qc", "\\pard\\qr",
                             "\\fs32", "\\fs20", "\\b ", "\\b0", "\\ul ", "\\ulnone", "\\i ", "\\cf2"})
        EXPECT_NE(rtf.find(part), std::string::npos) << part << " in " << rtf;
    RtfDocument back;
    ASSERT_TRUE(ReadRtf(rtf, back));
    EXPECT_EQ(back.Text, d.Text);
    EXPECT_EQ(back.Aligns, d.Aligns);
    EXPECT_EQ(at(back, 0), title);
    EXPECT_TRUE(at(back, line1 + 3).Bold);
    EXPECT_TRUE(at(back, line1 + 6).Underline);
    EXPECT_TRUE(at(back, line1 + 9).Italic);
    // Text without a colour of its own has the colour written for it.
    EXPECT_TRUE(at(back, line1).HasColor);
    EXPECT_EQ(at(back, line1).Color, COLORREF(0));
}

class RichPicture {
public:
    explicit RichPicture(TRichEdit *edit) : edit_(static_cast<QTextEdit *>(edit->Widget()))
    {
        QCoreApplication::processEvents();
        image_ = edit_->viewport()->grab().toImage();
    }
    const QImage &Image() const { return image_; }
    // Where characters [from, to) of a line are drawn, the line's full height.
    QRect Span(int line, int from, int to) const
    {
        const QTextBlock block = edit_->document()->findBlockByNumber(line);
        const QRectF box = edit_->document()->documentLayout()->blockBoundingRect(block);
        QTextCursor a(block), b(block);
        a.setPosition(block.position() + from);
        b.setPosition(block.position() + to);
        const int left = edit_->cursorRect(a).left(), right = edit_->cursorRect(b).left();
        return QRect(left, int(box.top()), right - left, int(box.height()));
    }
    template <typename Test>
    int Count(const QRect &r, Test test) const
    {
        int n = 0;
        for (int y = std::max(r.top(), 0); y <= r.bottom() && y < image_.height(); ++y)
            for (int x = std::max(r.left(), 0); x <= r.right() && x < image_.width(); ++x)
                n += test(image_.pixel(x, y)) ? 1 : 0;
        return n;
    }
    int Dark(const QRect &r) const
    {
        return Count(r, [](QRgb p) { return qGray(p) < 128; });
    }
    // The bounds of the pixels that pass the test.
    template <typename Test>
    QRect Bounds(Test test) const
    {
        QRect out;
        for (int y = 0; y < image_.height(); ++y)
            for (int x = 0; x < image_.width(); ++x)
                if (test(image_.pixel(x, y)))
                    out |= QRect(x, y, 1, 1);
        return out;
    }
    // Whether a row of the span is dark nearly all along: an underline.
    bool HasRule(const QRect &r) const
    {
        for (int y = r.top(); y <= r.bottom(); ++y)
            if (Dark(QRect(r.left() + 1, y, r.width() - 2, 1)) >= (r.width() - 2) * 9 / 10)
                return true;
        return false;
    }

private:
    QTextEdit *edit_;
    QImage image_;
};

TEST_F(RichEditTest, ShowsRichTextWithItsFormattingAndSavesItBack)
{
    auto *edit = NewViewer();
    edit->SetBounds(0, 0, 300, 150);
    edit->Color = clWhite;
    edit->Font->Color = clBlack;
    edit->Font->Size = 9;
    WriteBytes("styled.rtf", kStyled);
    ASSERT_TRUE(edit->Lines->LoadFromFile("styled.rtf"));
    EXPECT_EQ(LinesOf(*edit->Lines), (std::vector<std::string>{"Title", "WW WW WW WW", "right"}));
    form->Show();
    const RichPicture picture(edit);
    picture.Image().save(QString::fromUtf8(LUMO_TEST_BINARY_DIR "/richedit_styled.png"));
    const int width = picture.Image().width();

    // The heading: red, in the middle, taller than the words below it.
    const QRect red = picture.Bounds([](QRgb p) { return qRed(p) > 200 && qGreen(p) < 80 && qBlue(p) < 80; });
    ASSERT_FALSE(red.isEmpty()) << "no red heading";
    EXPECT_NEAR(red.center().x(), width / 2, 12);
    const QRect plain = picture.Span(1, 0, 2), bold = picture.Span(1, 3, 5), under = picture.Span(1, 6, 8);
    EXPECT_GT(picture.Span(0, 0, 5).height(), plain.height()) << "16 points against 10";
    // Bold draws heavier strokes than the same letters plain; only the
    // underlined word has a rule under it.
    EXPECT_GT(picture.Dark(bold), picture.Dark(plain) * 5 / 4);
    EXPECT_TRUE(picture.HasRule(under));
    EXPECT_FALSE(picture.HasRule(plain));
    // The last line stands against the right edge.
    const QRect right = picture.Span(2, 0, 5);
    EXPECT_GT(right.left(), width / 2);
    EXPECT_GT(right.right(), width - 30);

    // Saved: the heading keeps its red.
    ASSERT_TRUE(edit->Lines->SaveToFile("styled.doc"));
    const std::string saved = FileBytes("styled.doc");
    for (const char *part : {"\\pard\\qc", "\\pard\\qr", "\\red255\\green0\\blue0", "\\fs32", "\\b ", "\\ul ", "\\i "})
        EXPECT_NE(saved.find(part), std::string::npos) << part << " in " << saved;
    RtfDocument back;
    ASSERT_TRUE(ReadRtf(saved, back));
    EXPECT_EQ(SplitLines(back.Text), (std::vector<std::string>{"Title", "WW WW WW WW", "right"}));

    // Lines changed in code are plain text again.
    edit->Lines->Add("more");
    ASSERT_TRUE(edit->Lines->SaveToFile("plain.doc"));
    EXPECT_EQ(FileBytes("plain.doc").find("\\qc"), std::string::npos);
}

TEST_F(RichEditTest, SavesRichTextOrPlainLines)
{
    auto *edit = NewViewer();
    edit->Lines->Add("公告");
    edit->Lines->Add("");
    edit->Lines->Add("{x}");
    edit->Font->Name = "Tahoma";
    edit->Font->Size = 11;
    edit->Font->Color = clRed;

    ASSERT_TRUE(edit->Lines->SaveToFile("saved.doc"));
    std::string rtf = FileBytes("saved.doc");
    EXPECT_EQ(rtf.rfind("{\\rtf1\\ansi\\ansicpg936", 0), 0u) << rtf;
    EXPECT_NE(rtf.find("\\fcharset134 Tahoma;"), std::string::npos) << rtf;
    EXPECT_NE(rtf.find("\\red255\\green0\\blue0;"), std::string::npos) << rtf;
    EXPECT_NE(rtf.find("\\fs22 "), std::string::npos) << rtf;

    edit->PlainText = true;
    ASSERT_TRUE(edit->Lines->SaveToFile("saved.txt"));
    EXPECT_EQ(FileBytes("saved.txt"), "公告\r\n\r\n{x}\r\n");

    edit->PlainText = false;
    edit->Clear();
    ASSERT_TRUE(edit->Lines->LoadFromFile("saved.doc"));
    EXPECT_EQ(LinesOf(*edit->Lines), (std::vector<std::string>{"公告", "", "{x}"}));
    EXPECT_FALSE(edit->Lines->SaveToFile("no such folder/x.doc"));
}

// Text of any length from a file shows at once: a line longer than the
// control lays out is shown broken into lines (no character split), a text
// longer than it shows is cut with a last line "……", and the lines stay whole
// for saving and copying.
TEST_F(RichEditTest, AnOverlongTextIsShownBoundedAndKeptWhole)
{
    const std::string longLine = "超长一行" + std::string(3000000, 'A');
    const std::string richLine = std::string(1000000, 'B');
    std::string manyLines;
    for (int i = 0; manyLines.size() < 1000000; ++i)
        manyLines += "第" + std::to_string(i) + "行\r\n";
    std::string emptyLines;
    for (int i = 0; i < 500000; ++i)
        emptyLines += "\r\n";
    // One ASCII byte first, so that every break of the line falls mid-character
    // unless the breaks keep characters whole.
    std::string chinese = "x";
    for (int i = 0; i < 10000; ++i)
        chinese += "中文";
    struct Case {
        const char *name;
        std::string file;
        bool cut;
        std::string firstLine;
    } cases[] = {
        {"one line of 3 MB", longLine + "\r\nEND1204", true, longLine},
        {"rich text of one line of 1 MB", "{\\rtf1\\ansi\\ansicpg936 \\b " + richLine + "\\b0\\par END1204}", true, richLine},
        {"a megabyte of short lines", manyLines, true, "第0行"},
        {"a megabyte of empty lines", emptyLines + "END", true, ""},
        {"a line of 20,000 Chinese characters", chinese + "\r\nEND", false, chinese},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto *edit = NewViewer();
        edit->ReadOnly = false;
        WriteBytes("long.txt", c.file);
        ASSERT_TRUE(edit->Lines->LoadFromFile("long.txt"));
        auto *widget = static_cast<QTextEdit *>(edit->Widget());
        const QTextDocument *shown = widget->document();
        ASSERT_LE(shown->characterCount(), int(kShownTextBytes) + 2 * (int(kShownTextBytes) / int(kShownLineBytes)) + 8);
        EXPECT_EQ(Str(edit->Lines->Strings(0)), c.firstLine);
        for (QTextBlock b = shown->begin(); b.isValid(); b = b.next())
            ASSERT_LE(b.length(), int(kShownLineBytes) + 1) << b.blockNumber();
        const QString last = shown->lastBlock().text();
        EXPECT_EQ(last == QStringView(u"……"), c.cut) << last.left(20).toStdString();
        // Shown otherwise than as its lines, the text takes no typing.
        EXPECT_TRUE(widget->isReadOnly());
        form->Show();
        const RichPicture picture(edit);
        EXPECT_FALSE(picture.Image().isNull());
        if (!c.cut) {
            // All of it is shown: the pieces of the line are the line.
            const std::string all = Utf16ToGbk(shown->toPlainText().remove(u'\n').toStdU16String());
            EXPECT_TRUE(all == chinese + "END") << all.size() << " bytes, ? at " << all.find('?') << " mismatch at " << std::mismatch(all.begin(), all.end(), (chinese + "END").begin()).first - all.begin();
            edit->SelectAll();
            edit->CopyToClipboard();
            EXPECT_TRUE(Str(Clipboard()->AsText) == chinese + "\r\nEND") << Str(Clipboard()->AsText).size();
        }
        // Nothing is lost: the lines save whole.
        edit->PlainText = true;
        ASSERT_TRUE(edit->Lines->SaveToFile("saved.txt"));
        std::string expected = c.file;
        if (c.file.rfind("{\\rtf", 0) == 0)
            expected = richLine + "\r\nEND1204";
        if (expected.size() < 2 || expected.compare(expected.size() - 2, 2, "\r\n") != 0)
            expected += "\r\n";
        EXPECT_TRUE(FileBytes("saved.txt") == expected);
        delete edit;
        form->Hide();
    }
}

TEST_F(RichEditTest, SelectionAndCopyToClipboard)
{
    auto *edit = NewViewer();
    edit->Lines->Add("甲乙");
    edit->Lines->Add("丙");
    form->Show();
    EXPECT_EQ(int(edit->SelLength), 0);
    edit->SelectAll();
    EXPECT_EQ(int(edit->SelStart), 0);
    EXPECT_EQ(int(edit->SelLength), 4);
    edit->CopyToClipboard();
    EXPECT_EQ(Str(Clipboard()->AsText), "甲乙\r\n丙");

    edit->SelStart = 1;
    EXPECT_EQ(int(edit->SelLength), 0);
    edit->CopyToClipboard();
    EXPECT_EQ(Str(Clipboard()->AsText), "甲乙\r\n丙");
    edit->SelLength = 1;
    edit->CopyToClipboard();
    EXPECT_EQ(Str(Clipboard()->AsText), "乙");
    edit->SelLength = 100;
    EXPECT_EQ(int(edit->SelLength), 3);
}

// A copy offers the rich text of the selection beside its plain text, under the
// format name other programs read rich text by (on the system's clipboard, the
// MIME type text/rtf).
TEST_F(RichEditTest, CopyPutsTheRichTextOnTheClipboardWithThePlainText)
{
    auto *edit = NewViewer();
    RtfDocument d;
    ASSERT_TRUE(ReadRtf(kStyled, d));
    edit->SetDocument(d);
    form->Show();
    const UINT rtf = RegisterClipboardFormatA(CF_RTF);
    EXPECT_GE(rtf, 0xC000u);
    EXPECT_EQ(RegisterClipboardFormatA("rich text format"), rtf);
    EXPECT_NE(RegisterClipboardFormatA("Another Format"), rtf);

    struct Case {
        int start, length;
        std::vector<std::string> lines;
        std::vector<RtfAlign> aligns;
    } cases[] = {
        {0, 1000, {"Title", "WW WW WW WW", "right"}, {RtfAlign::Center, RtfAlign::Left, RtfAlign::Right}},
        {2, 7, {"tle", "WW "}, {RtfAlign::Center, RtfAlign::Left}},
        {9, 5, {"WW WW"}, {RtfAlign::Left}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.start);
        Clipboard()->Clear();
        edit->SelStart = c.start;
        edit->SelLength = c.length;
        edit->CopyToClipboard();
        EXPECT_EQ(SplitLines(Str(Clipboard()->AsText)), c.lines);
        ASSERT_TRUE(Clipboard()->HasFormat(CF_TEXT));
        ASSERT_TRUE(Clipboard()->HasFormat(rtf));
        EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->hasFormat("text/rtf"));
        RtfDocument copied;
        ASSERT_TRUE(ReadRtf(Clipboard()->GetAsFormat(rtf), copied));
        EXPECT_EQ(SplitLines(copied.Text), c.lines);
        EXPECT_EQ(copied.Aligns, c.aligns);
        ASSERT_FALSE(copied.Runs.empty());
        const RtfCharFormat &first = copied.Runs.front().Format;
        if (c.start < 5) {
            EXPECT_TRUE(first.HasColor);
            EXPECT_EQ(first.Color, COLORREF(0x0000FF));
            EXPECT_EQ(first.HalfPoints, 32);
        } else {
            EXPECT_EQ(first.HalfPoints, 20);
        }
    }
    // Plain text put there afterwards is all the clipboard holds.
    Clipboard()->AsText = "x";
    EXPECT_FALSE(Clipboard()->HasFormat(rtf));
    EXPECT_EQ(Clipboard()->GetAsFormat(rtf), "");
}

TEST_F(RichEditTest, PostedPageDownScrollsOnePage)
{
    auto *edit = NewViewer();
    edit->Align = alClient;
    for (int i = 0; i < 200; ++i)
        edit->Lines->Add(AnsiString("第") + AnsiString(i) + AnsiString("行"));
    form->Show();
    QScrollBar *bar = static_cast<QTextEdit *>(edit->Widget())->verticalScrollBar();
    ASSERT_TRUE(PumpUntil([&] { return bar->maximum() > 0; }));
    EXPECT_EQ(bar->value(), 0);
    ASSERT_TRUE(PostMessage(edit->Handle, WM_KEYDOWN, VK_NEXT, 1));
    ASSERT_TRUE(PumpUntil([&] { return bar->value() > 0; }));
    int first = bar->value();
    EXPECT_GE(first, bar->pageStep() / 2);
    ASSERT_TRUE(PostMessage(edit->Handle, WM_KEYDOWN, VK_NEXT, 1));
    EXPECT_TRUE(PumpUntil([&] { return bar->value() > first; }));
}

// The "Pages:" and "Title:" lines pdfinfo gives for a file.
struct PdfInfo {
    int pages = -1;
    std::string title;
};

PdfInfo ReadPdfInfo(const std::string &path)
{
    PdfInfo info;
    std::string command = "pdfinfo '" + path + "' 2>/dev/null";
    FILE *pipe = popen(command.c_str(), "r");
    if (!pipe)
        return info;
    char line[512];
    while (std::fgets(line, sizeof line, pipe)) {
        std::string s = line;
        if (!s.empty() && s.back() == '\n')
            s.pop_back();
        if (s.rfind("Pages:", 0) == 0)
            info.pages = std::atoi(s.c_str() + 6);
        else if (s.rfind("Title:", 0) == 0)
            info.title = s.substr(s.find_first_not_of(' ', 6));
    }
    pclose(pipe);
    return info;
}

// Printing goes to this PDF file while it lives.
struct PdfOutput {
    explicit PdfOutput(const std::string &file) { setenv("LUMO_PRINT_PDF", file.c_str(), 1); }
    ~PdfOutput() { unsetenv("LUMO_PRINT_PDF"); }
};

TEST_F(RichEditTest, PrintsTheWholeTextOnAsManyPagesAsItNeeds)
{
    const std::string path = QDir::currentPath().toStdString() + "/richedit.pdf";
    PdfOutput output(path);
    auto *edit = NewViewer();
    edit->Font->Size = 12;

    edit->Lines->Add("短文");
    ASSERT_TRUE(edit->Print("打印"));
    PdfInfo one = ReadPdfInfo(path);
    EXPECT_EQ(one.pages, 1);
    EXPECT_EQ(one.title, GbkToUtf8("打印"));

    // 12 points at 300 dpi is 50 pixels a line: a page holds about 63 lines.
    std::string longLine;
    for (int i = 0; i < 400; ++i)
        longLine += "很长的一行";
    edit->Lines->Add(AnsiString(longLine.data(), int(longLine.size())));
    for (int i = 0; i < 100; ++i)
        edit->Lines->Add(AnsiString("行") + AnsiString(i));
    ASSERT_TRUE(edit->Print("/home/u/data/notes/a.txt"));
    PdfInfo many = ReadPdfInfo(path);
    EXPECT_GE(many.pages, 3);
    EXPECT_EQ(many.title, "/home/u/data/notes/a.txt");
}

// The text `pdftotext` finds in a file, as UTF-8.
std::string PdfText(const std::string &path)
{
    std::string command = "pdftotext -q '" + path + "' - 2>/dev/null";
    std::string text;
    FILE *pipe = popen(command.c_str(), "r");
    if (!pipe)
        return text;
    char chunk[512];
    while (size_t n = std::fread(chunk, 1, sizeof chunk, pipe))
        text.append(chunk, n);
    pclose(pipe);
    return text;
}

// The printed file holds the text as text, which a reader finds and copies,
// and not only its picture.
TEST_F(RichEditTest, ThePrintedFileHoldsItsTextAsText)
{
    const std::string path = QDir::currentPath().toStdString() + "/article.pdf";
    PdfOutput output(path);
    auto *edit = NewViewer();
    edit->Font->Size = 12;
    edit->Lines->Add("上证指数收盘上涨");
    edit->Lines->Add("Shares 600000 closed at 10.25");
    ASSERT_TRUE(edit->Print("..\\data\\info\\00001206.txt"));
    const std::string text = PdfText(path);
    EXPECT_NE(text.find(GbkToUtf8("上证指数收盘上涨")), std::string::npos) << text;
    EXPECT_NE(text.find("Shares 600000 closed at 10.25"), std::string::npos) << text;
}

// Printing keeps the text's own fonts, sizes, colours and alignment: a large red
// title centred over smaller black text. Text without a colour of its own
// prints black, whatever its colour on the screen.
TEST_F(RichEditTest, PrintingKeepsTheFontsSizesColoursAndAlignment)
{
    const std::string path = QDir::currentPath().toStdString() + "/styled.pdf";
    PdfOutput output(path);
    auto *edit = NewViewer();
    edit->Font->Size = 10;
    edit->Font->Color = clYellow;
    RtfDocument d;
    ASSERT_TRUE(ReadRtf("{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil Arial;}}"
                        "{\\colortbl ;\\red255\\green0\\blue0;}"
                        "\\pard\\qc\\cf1\\fs96 TITLE\\par"
                        "\\pard\\cf0\\fs20 body text body text\\par}",
                        d));
    edit->SetDocument(d);
    ASSERT_TRUE(edit->Print("styled"));
    const testsupport::Colour page = testsupport::RenderedColourPage(path, 72);
    ASSERT_GT(page.width, 0);
    // Rows and columns of the red ink and of the dark ink.
    int redTop = page.height, redBottom = -1, redLeft = page.width, redRight = -1;
    int darkTop = page.height, darkBottom = -1, yellow = 0;
    for (int y = 0; y < page.height; ++y)
        for (int x = 0; x < page.width; ++x) {
            const unsigned char *p = page.At(x, y);
            if (p[0] > 180 && p[1] < 90 && p[2] < 90) {
                redTop = std::min(redTop, y);
                redBottom = std::max(redBottom, y);
                redLeft = std::min(redLeft, x);
                redRight = std::max(redRight, x);
            } else if (p[0] < 90 && p[1] < 90 && p[2] < 90) {
                darkTop = std::min(darkTop, y);
                darkBottom = std::max(darkBottom, y);
            } else if (p[0] > 180 && p[1] > 180 && p[2] < 90) {
                ++yellow;
            }
        }
    ASSERT_GE(redBottom, 0) << "no red title";
    ASSERT_GE(darkBottom, 0) << "no black text";
    EXPECT_EQ(yellow, 0);
    EXPECT_LT(redBottom, darkTop) << "the title comes first";
    EXPECT_GT(redBottom - redTop, 2 * (darkBottom - darkTop)) << "the title is the larger";
    const int middle = (redLeft + redRight) / 2;
    EXPECT_NEAR(middle, page.width / 2, page.width / 20) << "the title is centred";
}

} // namespace
