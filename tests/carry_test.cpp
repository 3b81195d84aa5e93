// What a sweep carries through as the drawing stores it: the texts users wrote, line breaks
// and all, and the SXF pen styles and colours of drawings Jw_cad saved below version 420.
#include <gtest/gtest.h>

#include "jww/strutil.h"
#include "platform/text.h"
#include "tests/drawing.h"
#include "worker/Job.h"

namespace {

using namespace jww;
using namespace testsupport;

// The worker's job on `src`, written to `dst`; `rg1` 1 removes every point, 2 none.
void Sweep(const std::filesystem::path& src, const std::filesystem::path& dst, int32_t rg1) {
  jww::TKeptDrawing doc;
  worker::SetUpJobDocument(doc, [] { return std::string(); });
  const worker::TJobResult r = worker::RunJob(doc, src, dst, jww::ChoiceOfSettings(rg1, 1));
  ASSERT_TRUE(r.ok) << r.Reason();
}

// Texts as users write them: line breaks (CR LF and a lone LF), a tab, and the two sequences
// the writer takes out of names.
const std::string kContents[] = {"一行目\r\n二行目", "上\n下",      "列1\t列2",
                                 "画像^mの説明",     "改行\\n記号", "\r\n"};

// A counted text as the file stores `text` in `form`.
std::string Stored(const std::string& text, TJwwTextForm form) {
  if (form == TJwwTextForm::CodePage) {
    const std::string bytes = StrToBytes(text);
    return static_cast<char>(bytes.size()) + bytes;
  }
  const std::u16string units = platform::Utf8ToUtf16(text);
  std::string s = "\xFF\xFE\xFF";
  s += static_cast<char>(units.size());
  for (char16_t u : units) s += {static_cast<char>(u & 0xFF), static_cast<char>(u >> 8)};
  return s;
}

// Every content as a text, one in a dimension and one inside a block definition, beside
// points for the sweep to remove; the font name holds what a name loses.
TJwwData TextDrawing(int ver, TJwwTextForm form) {
  TJwwData doc = NewDrawing(ver);
  doc.StrForm = form;
  for (const std::string& c : kContents) {
    TEntJwwMoji m = Text(c);
    m.strFontName = "ＭＳ ゴシック^m";
    Append(doc, m);
  }
  TEntJwwSunpo dim = Dimension(0, 0, 10, 0, false);
  dim.Moji.str = kContents[0];
  Append(doc, dim);
  Append(doc, Point(1, 1, true));
  Append(doc, Point(2, 2, false));
  TEntJwwBlockDef def = BlockDef(1, "b");
  Append(def, Text(kContents[1]));
  Append(def, Point(0, 0, true));
  AppendBlockDef(doc, std::move(def));
  Append(doc, Insert(1));
  doc.MakeBlockTree();
  return doc;
}

TEST(SweepCarries, TextsAsStoredInBothFormsAndEveryLayout) {
  // Every version where the layout of the header or of the records changes, on both sides.
  const int versions[] = {220, 223, 225, 230, 231, 299, 300, 350, 351, 419, 420, 600, 700};
  for (TJwwTextForm form : {TJwwTextForm::CodePage, TJwwTextForm::Unicode}) {
    for (int ver : versions) {
      SCOPED_TRACE(testing::Message()
                   << "version " << ver << (form == TJwwTextForm::Unicode ? ", Unicode" : ""));
      ScratchDir dir;
      TJwwData doc = TextDrawing(ver, form);
      const std::string src = Save(doc, dir / "src.jww", ver);
      for (const std::string& c : kContents)
        EXPECT_NE(src.find(Stored(c, form)), std::string::npos) << "not stored as written";

      // Nothing removed: the drawing comes out as it went in.
      Sweep(dir / "src.jww", dir / "same.jww", 2);
      EXPECT_TRUE(ReadFile(dir / "same.jww") == src) << "a sweep that removes nothing changed it";

      // Points removed: every text still holds what it held.
      Sweep(dir / "src.jww", dir / "swept.jww", 1);
      const std::string swept = ReadFile(dir / "swept.jww");
      for (const std::string& c : kContents)
        EXPECT_NE(swept.find(Stored(c, form)), std::string::npos);
      TJwwData back;
      ASSERT_TRUE(back.FileIn(dir / "swept.jww")) << back.FailureText();
      EXPECT_EQ(back.EntTenN, 0);
      ASSERT_EQ(back.EntMoji.size(), std::size(kContents));
      for (size_t i = 0; i < std::size(kContents); ++i) {
        EXPECT_EQ(back.EntMoji[i].str, kContents[i]) << i;
        EXPECT_EQ(back.EntMoji[i].strFontName, "ＭＳ ゴシック") << "a font name is cleaned";
      }
      EXPECT_EQ(back.EntSunpo.at(0).Moji.str, kContents[0]);
      EXPECT_EQ(back.EntBlockDef.at(0).mMoji.at(0).str, kContents[1]);
    }
  }
}

// Lines of line types 31..47 and pens 101..116, texts of pens 101..116 (a text's line type
// outside 1..9 becomes 1 in every version), and a point for the sweep to remove.
TJwwData SxfDrawing(int ver) {
  TJwwData doc = NewDrawing(ver);
  for (int i = 0; i <= 16; ++i) {
    TEntJwwLine l = Line(0, i, 10, i);
    l.att = Att(31 + i, 101 + i % 16);
    Append(doc, l);
  }
  for (int i = 0; i < 16; ++i) {
    TEntJwwMoji m = Text("色");
    m.att = Att(1, 101 + i);
    Append(doc, m);
  }
  Append(doc, Point(1, 1, true));
  return doc;
}

TEST(SweepCarries, SxfStylesAndColoursOfADrawingReadBelow420) {
  ScratchDir dir;
  TJwwData v300 = SxfDrawing(300);
  Save(v300, dir / "v300.jww", 300);
  Sweep(dir / "v300.jww", dir / "swept.jww", 1);
  TJwwData back;
  ASSERT_TRUE(back.FileIn(dir / "swept.jww")) << back.FailureText();
  EXPECT_EQ(back.EntTenN, 0);
  EXPECT_EQ(back.EntLine, v300.EntLine);
  ASSERT_EQ(back.EntMoji.size(), v300.EntMoji.size());
  for (size_t i = 0; i < back.EntMoji.size(); ++i)
    EXPECT_EQ(back.EntMoji[i].att, v300.EntMoji[i].att) << i;

  // Read from 600 and written as 351, they become the standard styles and pens.
  constexpr int kStyle[17] = {1, 4, 3, 6, 8, 8, 2, 5, 7, 6, 6, 8, 8, 17, 17, 1, 1};
  constexpr int kPen[16] = {2, 8, 3, 6, 4, 5, 1, 2, 5, 8, 4, 3, 6, 5, 2, 2};
  SetDefaultPenStyle(1);
  SetDefaultPenColor(1);
  TJwwData v600 = SxfDrawing(600);
  TJwwData as351 = SaveAndLoad(v600, dir, 351);
  ASSERT_EQ(as351.EntLine.size(), 17u);
  for (int i = 0; i <= 16; ++i) {
    EXPECT_EQ(as351.EntLine[i].att.nPenStyle, kStyle[i]) << "line type " << 31 + i;
    EXPECT_EQ(as351.EntLine[i].att.nPenColor, kPen[i % 16]) << "pen " << 101 + i % 16;
  }
  for (int i = 0; i < 16; ++i)
    EXPECT_EQ(as351.EntMoji.at(i).att.nPenColor, kPen[i]) << "pen " << 101 + i;
}

}  // namespace
