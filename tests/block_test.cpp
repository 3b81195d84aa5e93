// Block definitions: the list in the file, the tree of placements, and the numbering of the
// definitions that are written.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "tests/drawing.h"

namespace {

using namespace jww;
using namespace testsupport;

// Definition 5 is reached by no insert, 7 is inserted at top level, and 9 is inserted only inside
// 7. MakeBlockTree marks the reached definitions and numbers them 0 and 1 in list order.
TEST(Blocks, OnlyUsedDefinitionsAreWrittenRenumberedFromZero) {
  ScratchDir dir;
  TJwwData doc = NewDrawing(600);
  AppendBlockDef(doc, 5, "unused");
  Append(doc.EntBlockDef.back(), Line(0, 0, 1, 0));
  AppendBlockDef(doc, 7, "outer");
  Append(doc.EntBlockDef.back(), Insert(9, 1, 1));
  AppendBlockDef(doc, 9, "inner");
  Append(doc.EntBlockDef.back(), Circle(0, 0, 1));
  Append(doc, Insert(7));
  Append(doc, Insert(7, 50, 0));
  doc.MakeBlockTree();
  EXPECT_FALSE(doc.EntBlockDef[0].ref_flag);
  EXPECT_EQ(doc.EntBlockDef[0].ref_no, -1);
  EXPECT_EQ(doc.EntBlockDef[1].ref_no, 0);
  EXPECT_EQ(doc.EntBlockDef[2].ref_no, 1);
  EXPECT_EQ(doc.EntBlockNum, 2);
  // ChangeBlockNo maps a definition's own number to its written number.
  EXPECT_EQ(doc.ChangeBlockNo(7), 0u);
  EXPECT_EQ(doc.ChangeBlockNo(9), 1u);
  EXPECT_EQ(doc.ChangeBlockNo(5), 5u) << "unused: the number itself";
  EXPECT_EQ(doc.ChangeBlockNo(4), 0u) << "no such definition";

  TJwwData back = SaveAndLoad(doc, dir, 600);
  ASSERT_EQ(back.EntBlockDefN, 2);
  EXPECT_EQ(back.EntBlockDef[0].nNumber, 0u);
  EXPECT_EQ(back.EntBlockDef[0].strName, "outer");
  EXPECT_EQ(back.EntBlockDef[1].nNumber, 1u);
  EXPECT_EQ(back.EntBlockDef[1].strName, "inner");
  EXPECT_EQ(back.EntBlock[0].nNumber, 0u);
  EXPECT_EQ(back.EntBlock[1].nNumber, 0u);
  // The insert nested in "outer" is rewritten to point at inner's new number 1.
  EXPECT_EQ(back.EntBlockDef[0].mBlock[0].nNumber, 1u);
  EXPECT_EQ(back.EntBlockDef[1].mEnko[0], doc.EntBlockDef[2].mEnko[0]);
  EXPECT_EQ(back.EntBlockNum, 2);
  // The document that was written keeps its own numbers.
  EXPECT_EQ(doc.EntBlock[0].nNumber, 7u);
}

TEST(Blocks, WithoutTopLevelInsertsNoDefinitionIsWritten) {
  ScratchDir dir;
  TJwwData doc = NewDrawing(600);
  AppendBlockDef(doc, 1, "a");
  Append(doc.EntBlockDef.back(), Line(0, 0, 1, 0));
  Append(doc, Line(0, 0, 5, 5));
  doc.MakeBlockTree();
  // With no top-level insert, nothing is reached: the tree is empty and the count is 0.
  EXPECT_EQ(doc.EntBlockTreeN, 0);
  EXPECT_EQ(doc.EntBlockNum, 0);
  std::string bytes;
  TJwwData back = SaveAndLoad(doc, dir, 600, &bytes);
  EXPECT_EQ(back.EntBlockDefN, 0);
  // The file ends with a zero count of definitions in its last two bytes.
  EXPECT_EQ(Hex(bytes.substr(bytes.size() - 2)), "00 00");
}

TEST(Blocks, TreeOfNestedPlacements) {
  TJwwData doc = NewDrawing(600);
  AppendBlockDef(doc, 1, "A");
  Append(doc.EntBlockDef.back(), Insert(2, 3, 0));
  AppendBlockDef(doc, 2, "B");
  Append(doc.EntBlockDef.back(), Line(0, 0, 1, 0));
  Append(doc, Insert(1, 0, 0));
  Append(doc, Insert(1, 100, 0));
  // An insert naming no definition still gets a tree node, with defno -1 and an empty name.
  Append(doc, Insert(99));  // names no definition
  doc.MakeBlockTree();
  // The first three nodes are the top-level inserts in order, followed by B under each placement
  // of A.
  ASSERT_EQ(doc.EntBlockTreeN, 5);
  const auto& t = doc.EntBlockTree;
  EXPECT_EQ(t[0].level, 0);
  EXPECT_EQ(t[0].parent, -1);
  EXPECT_EQ(t[0].defno, 0);
  EXPECT_EQ(t[0].name, "A");
  EXPECT_EQ(t[2].defno, -1);
  EXPECT_EQ(t[2].name, "");
  EXPECT_EQ(t[3].level, 1);
  EXPECT_EQ(t[3].parent, 0);
  EXPECT_EQ(t[3].name, "B");
  // A nested position adds the container's offset: B at 3 inside A at 100 lands at 103.
  EXPECT_EQ(t[3].x, 3.0);
  EXPECT_EQ(t[4].parent, 1);
  EXPECT_EQ(t[4].x, 103.0);
  EXPECT_EQ(t[4].att, doc.EntBlockDef[0].att) << "a nested placement has its container's attribute";
  ScratchDir dir;
  TJwwData back = SaveAndLoad(doc, dir, 600);
  EXPECT_EQ(back.EntBlock[2].nNumber, 0u) << "an insert of nothing stores 0";
}

TEST(Blocks, WithoutTheTreeTheMarksAndTheSaveStayTheSame) {
  TJwwData doc = NewDrawing(600);
  AppendBlockDef(doc, 7, "unused");
  AppendBlockDef(doc, 1, "A");
  Append(doc.EntBlockDef.back(), Insert(2, 3, 0));
  AppendBlockDef(doc, 2, "B");
  Append(doc.EntBlockDef.back(), Line(0, 0, 1, 0));
  Append(doc, Insert(1, 0, 0));
  ScratchDir dir;
  doc.MakeBlockTree();
  const std::string withTree = Save(doc, dir / "tree.jww", 600);
  // With KeepBlockTree off, the marks and the count are still made but no tree is kept, and the
  // saved bytes stay identical.
  doc.KeepBlockTree = false;
  doc.MakeBlockTree();
  EXPECT_EQ(doc.EntBlockTreeN, 0);
  EXPECT_TRUE(doc.EntBlockTree.empty());
  EXPECT_FALSE(doc.EntBlockDef[0].ref_flag);
  EXPECT_TRUE(doc.EntBlockDef[1].ref_flag);
  EXPECT_TRUE(doc.EntBlockDef[2].ref_flag) << "reached through A";
  EXPECT_EQ(doc.EntBlockNum, 2);
  EXPECT_EQ(Save(doc, dir / "marks.jww", 600), withTree);
}

TEST(Blocks, RotatedAndScaledPlacementAccumulates) {
  TJwwData doc = NewDrawing(600);
  AppendBlockDef(doc, 1, "A");
  Append(doc.EntBlockDef.back(), Insert(2, 1, 0));
  AppendBlockDef(doc, 2, "B");
  TEntJwwBlock top = Insert(1, 10, 0);
  // A quarter turn with scale 2 takes B's offset (1, 0) to (0, 2), placing B at (10, 2). The
  // values r1 to r4 hold the combined turn and scale.
  top.radKaitenKaku = std::numbers::pi / 2;
  top.dBairitsuX = top.dBairitsuY = 2;
  Append(doc, top);
  doc.MakeBlockTree();
  ASSERT_EQ(doc.EntBlockTreeN, 2);
  const auto& n = doc.EntBlockTree[1];
  EXPECT_NEAR(n.x, 10, 1e-12);
  EXPECT_NEAR(n.y, 2, 1e-12);
  EXPECT_NEAR(n.r1, 0, 1e-12);
  EXPECT_NEAR(n.r2, -2, 1e-12);
  EXPECT_NEAR(n.r3, 2, 1e-12);
  EXPECT_NEAR(n.r4, 0, 1e-12);
}

TEST(Blocks, SelfInsertingDefinitionsAreExpandedOnceAndStillMarked) {
  TJwwData doc = NewDrawing(600);
  AppendBlockDef(doc, 1, "loop");
  // Definition 1 inserts itself and 2, and 2 inserts 1 again, while 3 is reached only through 2.
  // Expansion must end despite the cycle, yet every definition must still be marked.
  Append(doc.EntBlockDef.back(), Insert(1));
  Append(doc.EntBlockDef.back(), Insert(2));
  AppendBlockDef(doc, 2, "back");
  Append(doc.EntBlockDef.back(), Insert(1));
  AppendBlockDef(doc, 3, "only through the loop");
  Append(doc.EntBlockDef[1], Insert(3));
  Append(doc, Insert(1));
  doc.MakeBlockTree();
  EXPECT_EQ(doc.EntBlockNum, 3);
  for (const auto& d : doc.EntBlockDef) EXPECT_TRUE(d.ref_flag) << d.strName;
  EXPECT_LE(doc.EntBlockTreeN, 8);
  ScratchDir dir;
  TJwwData back = SaveAndLoad(doc, dir, 600);
  EXPECT_EQ(back.EntBlockDefN, 3);
  // The self-insert inside "loop" is saved with loop's new number 0.
  EXPECT_EQ(back.EntBlockDef[0].mBlock[0].nNumber, 0u);
}

TEST(Blocks, MultiplyingPlacementsAreBounded) {
  // Forty levels of two inserts each would be 2^40 placements.
  TJwwData doc = NewDrawing(600);
  // Each level inserts the next one twice, so full expansion doubles per level. The tree must stop
  // between a thousand and 2^20 nodes while still marking all forty definitions.
  for (uint32_t i = 1; i <= 40; ++i) {
    AppendBlockDef(doc, i, "level " + std::to_string(i));
    if (i < 40) {
      Append(doc.EntBlockDef.back(), Insert(i + 1));
      Append(doc.EntBlockDef.back(), Insert(i + 1, 1, 0));
    }
  }
  Append(doc, Insert(1));
  doc.MakeBlockTree();
  EXPECT_EQ(doc.EntBlockNum, 40);
  EXPECT_GT(doc.EntBlockTreeN, 1000);
  EXPECT_LE(doc.EntBlockTreeN, 1 << 20);
}

TEST(Blocks, TheFirstOfTwoDefinitionsWithOneNumberWins) {
  TJwwData doc = NewDrawing(600);
  AppendBlockDef(doc, 4, "first");
  AppendBlockDef(doc, 4, "second");
  // Both definitions carry number 4, and only the first in the list is reached and saved.
  Append(doc, Insert(4));
  doc.MakeBlockTree();
  EXPECT_TRUE(doc.EntBlockDef[0].ref_flag);
  EXPECT_FALSE(doc.EntBlockDef[1].ref_flag);
  ScratchDir dir;
  TJwwData back = SaveAndLoad(doc, dir, 600);
  ASSERT_EQ(back.EntBlockDefN, 1);
  EXPECT_EQ(back.EntBlockDef[0].strName, "first");
}

TEST(Blocks, VersionsAndStoredFields) {
  for (int ver : {350, 351, 600}) {
    TJwwData doc = NewDrawing(ver);
    // The name read back lacks the trailing ^m.
    TEntJwwBlockDef& def = AppendBlockDef(doc, 3, "名前^m");
    def.att = Att(3, 4, 5, 6);
    def.att.nPenWidth = 20;
    def.bRefferd = 0x11;
    def.dtime = 0x12345678;
    Append(doc.EntBlockDef.back(), Point(1, 1, true));
    Append(doc, Insert(3));
    doc.MakeBlockTree();
    ScratchDir dir;
    TJwwData back = SaveAndLoad(doc, dir, ver);
    ASSERT_EQ(back.EntBlockDefN, 1) << ver;
    const auto& b = back.EntBlockDef[0];
    EXPECT_EQ(b.strName, "名前");
    EXPECT_EQ(b.bRefferd, 0x11u);
    EXPECT_EQ(b.dtime, 0x12345678u);
    EXPECT_EQ(b.att.nPenStyle, 3);
    // Pen width is stored only from version 351, so at 350 it reads back as 0.
    EXPECT_EQ(b.att.nPenWidth, ver >= 351 ? 20 : 0) << ver;
    EXPECT_EQ(b.mTen[0], doc.EntBlockDef[0].mTen[0]);
  }
}

TEST(Blocks, ATimeWithItsTopBitSetCarriesEightMoreBytes) {
  ScratchDir dir;
  TJwwData doc = NewDrawing(600);
  AppendBlockDef(doc, 1, "first");
  AppendBlockDef(doc, 2, "second");
  // This time value, stored little-endian, is the marker the search below looks for.
  doc.EntBlockDef[1].dtime = 0x80000001u;
  Append(doc.EntBlockDef[1], Line(0, 0, 1, 1));
  Append(doc, Insert(1));
  Append(doc, Insert(2));
  doc.MakeBlockTree();
  std::string bytes = Save(doc, dir / "d.jww", 600);
  // Jw_cad stores 8 more bytes after such a time; the writer never does, so add them.
  const std::string marker("\x01\x00\x00\x80", 4);
  const size_t at = bytes.find(marker);
  ASSERT_NE(at, std::string::npos);
  // Eight bytes are inserted directly after that time to build a file carrying the extra data.
  bytes.insert(at + 4, "12345678");
  WriteFile(dir / "extra.jww", bytes);
  TJwwData back;
  ASSERT_TRUE(back.FileIn(dir / "extra.jww")) << back.FailureText();
  // The time reads back as the definition's position in the list, and the extra bytes are skipped,
  // so the name and line count still line up.
  EXPECT_EQ(back.EntBlockDef[1].dtime, 2u) << "its position in the list";
  EXPECT_EQ(back.EntBlockDef[1].strName, "second");
  EXPECT_EQ(back.EntBlockDef[1].mLineN, 1);
  std::string again = Save(back, dir / "again.jww", 600);
  // Saving the result again drops the eight inserted bytes.
  EXPECT_EQ(again.size(), bytes.size() - 8);
}

TEST(Blocks, ADefinitionWhoseMembersAreAllDroppedIsWrittenEmpty) {
  ScratchDir dir;
  TJwwData doc = NewDrawing(600);
  TEntJwwBlockDef& def = AppendBlockDef(doc, 1, "points");
  Append(def, Point(0, 0, true));
  Append(def, Point(1, 0, false));
  // Every member is marked dropped and the point count is zeroed. The definition has nothing to
  // write, but it is still saved empty because an insert reaches it.
  for (auto& e : def.mNo) e.EntType = kDropped;
  def.mTenN = 0;
  Append(doc, Insert(1));
  doc.MakeBlockTree();
  TJwwData back = SaveAndLoad(doc, dir, 600);
  ASSERT_EQ(back.EntBlockDefN, 1);
  EXPECT_EQ(back.EntBlockDef[0].N, 0);
  EXPECT_EQ(back.EntBlockDef[0].mTenN, 0);
}

}  // namespace
