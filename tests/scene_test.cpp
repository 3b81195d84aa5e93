// The drawing scene: what it draws where, and that its marks agree with the point deletion.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "scene/Scene.h"
#include "tests/drawing.h"
#include "worker/Job.h"

namespace {

using namespace jww;
using namespace testsupport;
using scene::TMarker;

// Gathers the scene's TMarker items in scene order. The tests pick markers by their position, so
// this order is what they check.
std::vector<TMarker> Markers(const scene::TScene& s) {
  std::vector<TMarker> m;
  for (const auto& item : s.items)
    if (const auto* p = std::get_if<TMarker>(&item)) m.push_back(*p);
  return m;
}

// Works like Markers for any one item type, such as polylines, fills or labels, and keeps the
// scene's order.
template <class T>
std::vector<T> All(const scene::TScene& s) {
  std::vector<T> v;
  for (const auto& item : s.items)
    if (const auto* p = std::get_if<T>(&item)) v.push_back(*p);
  return v;
}

// Points at the top level, a dimension with its own points, and a definition of a real and
// a temporary point inserted twice.
TJwwData Mixed() {
  // Points 1 and 2 sit at the top level, one temporary and one real. Block 4 holds one temporary
  // and one real point and is inserted at x 100 and x 200. The block tree is built last, once both
  // inserts and the definition have been appended.
  TJwwData doc = NewDrawing(600);
  Append(doc, Point(1, 0, true));
  Append(doc, Point(2, 0, false));
  Append(doc, Dimension(0, 10, 30, 10, true));
  TEntJwwBlockDef def = BlockDef(4, "pts");
  Append(def, Point(0, 1, true));
  Append(def, Point(0, 2, false));
  Append(doc, Insert(4, 100, 0));
  Append(doc, Insert(4, 200, 0));
  AppendBlockDef(doc, std::move(def));
  doc.MakeBlockTree();
  return doc;
}

// Covers twelve settings, including an rg1 of -1. Proc2a changes the document it is given, so the
// markers come from one fresh Mixed() and the sweep runs on another. Each marker's removed flag
// must match whether the sweep set the entry's EntType to kDropped.
TEST(Scene, MarksExactlyWhatTheDeletionDropsForEverySetting) {
  for (int rg1 : {0, 1, 2, -1}) {
    for (int rg2 : {0, 1, 2}) {
      SCOPED_TRACE(testing::Message() << "rg1 " << rg1 << " rg2 " << rg2);
      TJwwData doc = Mixed();
      const std::vector<TMarker> marks =
          Markers(scene::BuildScene(doc, jww::ChoiceOfSettings(rg1, rg2)));
      TJwwData swept = Mixed();
      worker::Proc2a(swept, jww::ChoiceOfSettings(rg1, rg2));
      // Top level: one marker per point entry, in order, then the four dimension points,
      // then each insert's two points.
      ASSERT_EQ(marks.size(), 2u + 4u + 2u * 2u);
      // Markers 0 and 1 are the two top-level points, compared with the first two entries of
      // EntNo.
      for (int i = 0; i < 2; ++i)
        EXPECT_EQ(marks[i].removed, swept.EntNo[i].EntType == kDropped) << "top " << i;
      // The dimension's four points must stay under every setting.
      for (int i = 2; i < 6; ++i) EXPECT_FALSE(marks[i].removed) << "dimension point " << i;
      // Marker 6 + 2k + j is insert k's point j. Both inserts place the same definition, so each
      // is compared with mNo[j]. For example, the second insert's first point is marker 8.
      for (int k = 0; k < 2; ++k)
        for (int j = 0; j < 2; ++j) {
          EXPECT_EQ(marks[6 + 2 * k + j].removed, swept.EntBlockDef[0].mNo[j].EntType == kDropped)
              << "insert " << k << " point " << j;
          EXPECT_TRUE(marks[6 + 2 * k + j].inBlock);
        }
    }
  }
}

// Outer block 1 holds a real point at (3, 1) and an insert of leaf block 2, which is rotated by
// 0.3 and scaled by 1.5 and 0.5. The drawing inserts outer twice, at x 10 and -40, with a negative
// Y scale that mirrors it. With All and Blocks, every point is drawn and marked as removed.
TEST(Scene, PlacesNestedBlocksAsTheBlockTreeDoes) {
  TJwwData doc = NewDrawing(600);
  TEntJwwBlockDef outer = BlockDef(1, "outer");
  Append(outer, Point(3, 1, false));
  TEntJwwBlock inner = Insert(2, 5, -2);
  inner.radKaitenKaku = 0.3, inner.dBairitsuX = 1.5, inner.dBairitsuY = 0.5;
  Append(outer, inner);
  TEntJwwBlockDef leaf = BlockDef(2, "leaf");
  Append(leaf, Point(2, 7, true));
  for (double x : {10.0, -40.0}) {
    TEntJwwBlock b = Insert(1, x, 20);
    b.radKaitenKaku = std::numbers::pi / 3, b.dBairitsuX = 2, b.dBairitsuY = -3;
    Append(doc, b);
  }
  AppendBlockDef(doc, std::move(outer));
  AppendBlockDef(doc, std::move(leaf));
  doc.MakeBlockTree();
  const std::vector<TMarker> marks =
      Markers(scene::BuildScene(doc, {jww::TSweepPoints::All, jww::TSweepScope::Blocks}));
  // Each placement of the tree puts its definition's point where the tree says.
  std::vector<scene::TPt> expected;
  // The scene draws outer, then its leaf, then the second outer and its leaf. The tree lists both
  // outer placements first, then both leaves, so scene marker i matches tree entry 0, 2, 1, 3.
  // Each entry's offset and its r1 to r4 matrix carry the definition's first point to where it is
  // drawn.
  for (int order : {0, 2, 1, 3}) {  // depth first in the scene, breadth first in the tree
    const TEntJwwBlockTree& t = doc.EntBlockTree[order];
    const TEntJwwTen& p = doc.EntBlockDef[t.defno].mTen[0];
    expected.push_back(
        {t.x + t.r1 * p.start_x + t.r2 * p.start_y, t.y + t.r3 * p.start_x + t.r4 * p.start_y});
  }
  // Two placements of outer and two of leaf give four markers, one per placement.
  ASSERT_EQ(marks.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_NEAR(marks[i].at.x, expected[i].x, 1e-9) << i;
    EXPECT_NEAR(marks[i].at.y, expected[i].y, 1e-9) << i;
    EXPECT_TRUE(marks[i].removed);
  }
}

// Blocks a and b insert each other. Drawing stops when it comes back to a definition it is already
// inside, so each point is drawn once and the scene has two markers.
TEST(Scene, DrawsADefinitionInsideItselfOnceAndStops) {
  TJwwData doc = NewDrawing(600);
  TEntJwwBlockDef a = BlockDef(1, "a");
  Append(a, Point(0, 0, true));
  Append(a, Insert(2, 1, 0));
  TEntJwwBlockDef b = BlockDef(2, "b");
  Append(b, Point(0, 0, true));
  Append(b, Insert(1, 1, 0));  // back to a
  Append(doc, Insert(1));
  AppendBlockDef(doc, std::move(a));
  AppendBlockDef(doc, std::move(b));
  doc.MakeBlockTree();
  EXPECT_EQ(Markers(scene::BuildScene(doc, {jww::TSweepPoints::Temporary, jww::TSweepScope::Whole}))
                .size(),
            2u);
  // A budget cuts a drawing short rather than exhausting memory.
  const scene::TScene cut =
      scene::BuildScene(doc, {jww::TSweepPoints::Temporary, jww::TSweepScope::Whole}, 1);
  // BuildScene's third argument limits the number of items. With a limit of 1, only one item is
  // kept and truncated is set.
  EXPECT_EQ(cut.items.size(), 1u);
  EXPECT_TRUE(cut.truncated);
}

// Group g's layer l sits at EntLay[g * 16 + l]. A line and two points go on layer 2 of group 1,
// whose layer is hidden, and of group 3, whose whole group is hidden. Hidden lines are left out.
// The temporary points are still marked because the Temporary sweep removes them there, while the
// real points, which stay, are not drawn.
TEST(Scene, LeavesOutHiddenLayersButNotThePointsASweepRemovesThere) {
  TJwwData doc = NewDrawing(600);
  doc.EntLay[1 * 16 + 2].aanLay = 0;  // group 1, layer 2 hidden
  doc.EntLgrp[3].anGLay = 0;          // group 3 hidden altogether
  for (int g : {1, 3}) {
    TEntJwwLine l = Line(0, 0, 1, 1);
    l.att = Att(1, 1, 2, g);
    Append(doc, l);
    for (bool temporary : {true, false}) {
      TEntJwwTen p = Point(0, 0, temporary);
      p.att = Att(1, 1, 2, g);
      Append(doc, p);
    }
  }
  TEntJwwLine shown = Line(0, 0, 2, 2);
  shown.att = Att(1, 1, 3, 1);
  Append(doc, shown);
  const scene::TScene s =
      scene::BuildScene(doc, {jww::TSweepPoints::Temporary, jww::TSweepScope::Whole});
  ASSERT_EQ(All<scene::TPolyline>(s).size(), 1u);
  // x = 2 shows that the one polyline left is the line on visible layer 3.
  EXPECT_EQ(All<scene::TPolyline>(s)[0].pts[1].x, 2);
  const std::vector<TMarker> marks = Markers(s);
  ASSERT_EQ(marks.size(), 2u);  // the two temporary ones, which go
  for (const TMarker& m : marks) EXPECT_TRUE(m.removed && m.temporary && m.hiddenLayer);
}

// Paper number 4 gives 297 by 210. Colours are stored with blue in the high byte, so 0x102030
// gives red 0x30 and blue 0x10. A print pen width of 50 gives 0.5. The pattern 0xFF00FF00 has runs
// of eight set and eight clear bits, and with pitch 1 each run becomes a dash or gap of 1.6.
// Solid(10) is filled with its own stored colour and Solid(3) with pen 3's.
TEST(Scene, TakesPaperPensLineTypesAndSolidColoursFromTheDrawing) {
  TJwwData doc = NewDrawing(600);
  doc.Enthd.nZumen = 4;
  doc.EntCol[0].aPenColor = 0x102030;
  doc.EntCol[3].aPenColor = 0x0000FF;  // red
  doc.EntCol[3].anPrtPenWidth = 50;
  doc.EntLtp1[0].alLType = static_cast<int32_t>(0xFF00FF00u);  // type 2
  doc.EntLtp1[0].anPrtTokushuSenPich = 1;
  TEntJwwLine l = Line(0, 0, 1, 0);
  l.att = Att(2, 3);
  Append(doc, l);
  Append(doc, Solid(10));
  Append(doc, Solid(3));
  const scene::TScene s = scene::BuildScene(doc, {});
  EXPECT_EQ(s.paperWidth, 297);
  EXPECT_EQ(s.paperHeight, 210);
  EXPECT_EQ(s.background, (scene::TRgb{0x30, 0x20, 0x10}));
  const auto lines = All<scene::TPolyline>(s);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].stroke.color, (scene::TRgb{255, 0, 0}));
  EXPECT_DOUBLE_EQ(lines[0].stroke.width, 0.5);
  EXPECT_EQ(lines[0].stroke.dash, (std::vector<double>{1.6, 1.6, 1.6, 1.6}));
  const auto fills = All<scene::TFill>(s);
  ASSERT_EQ(fills.size(), 2u);
  EXPECT_EQ(fills[0].color, (scene::TRgb{0xFF, 0xC0, 0x00}));  // its own colour 0x00C0FF
  EXPECT_EQ(fills[1].color, (scene::TRgb{255, 0, 0}));         // pen 3
  // A solid is drawn as a four-corner fill.
  EXPECT_EQ(fills[0].pts.size(), 4u);
}

// Radius 8 with a flattening of 0.5 gives half-axes of 8 and 4. Turning each flattened point back
// by the tilt of 0.7 puts it on u²/64 + v²/16 = 1. The quarter arc of radius 4 starts at (4, 0),
// ends at (0, 4) and stays open.
TEST(Scene, FlattensTiltedEllipsesAndArcsOntoTheirCurves) {
  TJwwData doc = NewDrawing(600);
  TEntJwwEnko e = Circle(10, 5, 8);
  e.dHenpeiRitsu = 0.5, e.radKatamukiKaku = 0.7;
  Append(doc, e);
  TEntJwwEnko arc = Circle(0, 0, 4);
  arc.bZenEnFlg = 0, arc.radKaishiKaku = 0, arc.radEnkoKaku = std::numbers::pi / 2;
  Append(doc, arc);
  const auto curves = All<scene::TPolyline>(scene::BuildScene(doc, {}));
  ASSERT_EQ(curves.size(), 2u);
  EXPECT_TRUE(curves[0].closed);
  for (const scene::TPt& p : curves[0].pts) {
    const double dx = p.x - 10, dy = p.y - 5;
    const double u = std::cos(0.7) * dx + std::sin(0.7) * dy;
    const double v = -std::sin(0.7) * dx + std::cos(0.7) * dy;
    EXPECT_NEAR(u * u / 64 + v * v / 16, 1.0, 1e-9);
  }
  EXPECT_FALSE(curves[1].closed);
  EXPECT_NEAR(curves[1].pts.front().x, 4, 1e-12);
  EXPECT_NEAR(curves[1].pts.back().y, 4, 1e-12);
  EXPECT_NEAR(curves[1].pts.back().x, 0, 1e-12);
}

// The text starts at (1, 0) and ends at (10, 0), so its length is 9, and its size is 3. A 90° turn
// carries (1, 0) to (0, 1). Scale 2 makes that (0, 2), and the insert at (50, 50) puts the text at
// (50, 52), with angle 90, size 6 and length 18.
TEST(Scene, PlacesTextsWithTheirInsertsRotationAndScale) {
  TJwwData doc = NewDrawing(600);
  TEntJwwBlockDef def = BlockDef(1, "t");
  TEntJwwMoji m = Text("平面図", 1, 0);
  m.end_x = 1 + 9, m.end_y = 0, m.dSizeX = m.dSizeY = 3, m.degKakudo = 0;
  Append(def, m);
  TEntJwwBlock b = Insert(1, 50, 50);
  b.radKaitenKaku = std::numbers::pi / 2, b.dBairitsuX = b.dBairitsuY = 2;
  Append(doc, b);
  AppendBlockDef(doc, std::move(def));
  doc.MakeBlockTree();
  const auto texts = All<scene::TLabel>(scene::BuildScene(doc, {}));
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_NEAR(texts[0].at.x, 50, 1e-9);
  EXPECT_NEAR(texts[0].at.y, 52, 1e-9);
  EXPECT_NEAR(texts[0].angle, 90, 1e-9);
  EXPECT_NEAR(texts[0].sizeY, 6, 1e-9);
  EXPECT_NEAR(texts[0].length, 18, 1e-9);
  EXPECT_EQ(texts[0].text, "平面図");
}

// The document keeps a text's line breaks and tabs; a picture draws the text without them.
TEST(Scene, DrawsTextsWithoutTheirControlCharacters) {
  // CR, LF and tab are dropped and "^m" stays as written. The dimension's trailing LF is dropped
  // too. The stored string does not change, so drawing leaves the document as it was.
  TJwwData doc = NewDrawing(600);
  Append(doc, Text("一行目\r\n二行目\t^m"));
  TEntJwwSunpo dim = Dimension(0, 0, 10, 0, false);
  dim.Moji.str = "1,000\n";
  Append(doc, dim);
  const auto texts = All<scene::TLabel>(scene::BuildScene(doc, {}));
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].text, "一行目二行目^m");
  EXPECT_EQ(texts[1].text, "1,000");
  EXPECT_EQ(doc.EntMoji[0].str, "一行目\r\n二行目\t^m");
}

// The job's load, decoded whole, draws as a plain load of the same drawing.
TEST(SceneCorpus, TheJobsDrawingDecodedDrawsAsAPlainLoad) {
  // Each corpus file is loaded once plainly and once by the job, and the job's load is decoded
  // whole. Both must give equal scenes. The item count across files keeps a corpus that draws
  // nothing from passing as a match. JwwDataFree releases each job's document before the next
  // file.
  const auto files = CorpusFiles();
  if (files.empty()) GTEST_SKIP() << "no corpus of real drawings";
  size_t items = 0;
  for (const auto& file : files) {
    SCOPED_TRACE(file.filename().string());
    TJwwData plain;
    ASSERT_TRUE(plain.FileIn(file)) << plain.FailureText();
    TKeptDrawing job;
    worker::SetUpJobDocument(job, [] { return std::string(); });
    ASSERT_TRUE(worker::LoadDrawing(job, file)) << job.Doc.FailureText();
    TJwwData whole;
    ASSERT_TRUE(job.Decode(whole)) << whole.FailureText();
    const scene::TScene want = scene::BuildScene(plain, {}), got = scene::BuildScene(whole, {});
    items += want.items.size();
    EXPECT_EQ(got.items.size(), want.items.size());
    EXPECT_TRUE(got == want);
    worker::JwwDataFree(job);
  }
  EXPECT_GT(items, 0u) << "the drawings draw nothing: the comparison compared nothing";
}

}  // namespace
