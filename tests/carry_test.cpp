// What a sweep carries through as the drawing stores it: the texts users wrote, line breaks
// and all.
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
  TJwwData doc;
  worker::SetUpJobDocument(doc, [] { return std::string(); });
  const worker::TJobResult r = worker::RunJob(doc, src, dst, rg1, 1);
  ASSERT_TRUE(r.ok) << r.reason;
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

}  // namespace
