// FileIn and FileOut: section order, atomic saves, and files that are not what they claim.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/resource.h>
#endif

#include <chrono>
#include <random>

#include "jww/KeptDrawing.h"
#include "tests/drawing.h"
#ifndef _WIN32
#include "tests/faults.h"
#endif

namespace {

using namespace jww;
using namespace testsupport;

// A small drawing with something of every kind, a nested block and a picture reference.
TJwwData RichDrawing(int ver) {
  TJwwData doc = NewDrawing(ver);
  doc.Enthd.strMemo = "見本";
  Append(doc, Line(0, 0, 100, 0));
  Append(doc, Circle(50, 50, 10));
  Append(doc, Point(1, 1, true));
  Append(doc, Point(2, 2, false));
  Append(doc, Text("文字列"));
  Append(doc, Dimension(0, 0, 100, 0, true));
  Append(doc, Solid(10));
  TEntJwwBlockDef a = BlockDef(1, "外");
  Append(a, Line(0, 0, 1, 1));
  Append(a, Insert(2));
  AppendBlockDef(doc, std::move(a));
  TEntJwwBlockDef b = BlockDef(2, "内");
  Append(b, Point(0, 0, true));
  AppendBlockDef(doc, std::move(b));
  Append(doc, Insert(1, 10, 10));
  doc.MakeBlockTree();
  return doc;
}

size_t HeaderSize(TJwwData& doc, int ver) {
  std::string out;
  TJwwOut s(out);
  doc.WriteHeader(s, ver);
  return out.size();
}

TEST(Driver, AnEmptyDrawingRoundTrips) {
  for (int ver : {600, 700}) {
    ScratchDir dir;
    TJwwData doc = NewDrawing(ver);
    std::string bytes;
    TJwwData back = SaveAndLoad(doc, dir, ver, &bytes);
    const size_t h = HeaderSize(doc, ver);
    const std::string tail = bytes.substr(h);
    EXPECT_EQ(Hex(tail), ver >= 700 ? "00 00 00 00 00 00 00 00" : "00 00 00 00") << ver;
    EXPECT_EQ(back.Enthd.n1, 0);
    EXPECT_EQ(back.EntBlockDefN, 0);
    EXPECT_EQ(Save(back, dir / "again.jww", ver), bytes);
  }
}

TEST(Driver, CutsAfterTheHeaderAndBeforeTheBlocksFail) {
  ScratchDir dir;
  TJwwData doc = NewDrawing(600);
  doc.Enthd.strMemo = "残る";
  Append(doc, Line(0, 0, 1, 1));
  const std::string bytes = Save(doc, dir / "d.jww", 600);
  const size_t h = HeaderSize(doc, 600);
  for (size_t keep : {h, h + 1, bytes.size() - 2, bytes.size() - 1}) {
    WriteFile(dir / "cut.jww", bytes.substr(0, keep));
    TJwwData back;
    EXPECT_FALSE(back.FileIn(dir / "cut.jww")) << keep;
    EXPECT_EQ(back.LastError.kind, TJwwErrorKind::Truncated) << keep;
    EXPECT_EQ(back.Enthd.strMemo, "残る") << "what was read stays";
  }
}

TEST(Driver, EveryCutOfADrawingIsRefused) {
  for (int ver : {350, 600, 700}) {
    ScratchDir dir;
    TJwwData doc = RichDrawing(ver);
    const std::string bytes = Save(doc, dir / "d.jww", ver);
    // A version-700 drawing that ends where its picture count stands is complete.
    const size_t complete = ver >= 700 ? bytes.size() - 4 : bytes.size();
    const size_t header = HeaderSize(doc, ver);
    for (size_t keep = 0; keep < bytes.size(); keep += keep < header ? 7 : 1) {
      WriteFile(dir / "cut.jww", bytes.substr(0, keep));
      TJwwData back;
      back.BindImageExr = true;  // read the picture section too
      const bool loads = back.FileIn(dir / "cut.jww");
      ASSERT_EQ(loads, keep == complete) << "version " << ver << ", kept " << keep << " of "
                                         << bytes.size() << ": " << back.FailureText();
      // Whatever the load left can still be written.
      if (keep % 97 == 0) {
        EXPECT_TRUE(back.FileOut(dir / "w.jww", ver)) << keep;
      }
    }
  }
}

TEST(Driver, AbsurdCountsFailWithoutAllocating) {
  ScratchDir dir;
  TJwwData doc = NewDrawing(700);
  const std::string header = Save(doc, dir / "e.jww", 700).substr(0, HeaderSize(doc, 700));
  const std::string ffff("\xFF\xFF\xFF\xFF\xFF\x7F", 6);  // count 0x7FFFFFFF
  struct Case {
    const char* what;
    std::string tail;
  };
  const Case cases[] = {
      {"entities", ffff},
      {"entities, all bits", std::string(6, '\xFF')},
      {"definitions", std::string("\x00\x00", 2) + ffff},
      {"members", std::string("\x00\x00\x01\x00\xFF\xFF\x58\x02\x09\x00", 10) + "CDataList" +
                      std::string(27, '\0') + std::string(1, '\0') + ffff},
      {"pictures", std::string("\x00\x00\x00\x00\xFF\xFF\xFF\x7F", 8)},
  };
  for (const auto& c : cases) {
    WriteFile(dir / "big.jww", header + c.tail + std::string(64, '\0'));
    TJwwData back;
    back.BindImageExr = true;
    EXPECT_FALSE(back.FileIn(dir / "big.jww")) << c.what;
    EXPECT_EQ(back.LastError.kind, TJwwErrorKind::TooLarge) << c.what << ": " << back.FailureText();
  }
}

TEST(Driver, FlippedBytesNeverCrash) {
  ScratchDir dir;
  TJwwData doc = RichDrawing(700);
  const std::string bytes = Save(doc, dir / "d.jww", 700);
  std::mt19937 rng(12345);
  for (int i = 0; i < 300; ++i) {
    std::string b = bytes;
    const size_t at = rng() % b.size();
    b[at] = static_cast<char>(rng());
    WriteFile(dir / "f.jww", b);
    TJwwData back;
    if (back.FileIn(dir / "f.jww")) {
      ASSERT_TRUE(back.FileOut(dir / "o.jww", 700)) << at;
      TJwwData again;
      ASSERT_TRUE(again.FileIn(dir / "o.jww")) << at << ": " << again.FailureText();
      EXPECT_EQ(again.EntNo.size(),
                static_cast<size_t>(back.EntLineN + back.EntEnkoN + back.EntTenN + back.EntMojiN +
                                    back.EntSunpoN + back.EntSolidN + back.EntBlockN))
          << at;
    }
  }
}

TEST(Driver, VersionLayoutsOfTheWholeFile) {
  ScratchDir dir;
  TJwwData doc = RichDrawing(700);
  std::string b700, b699;
  TJwwData v700 = SaveAndLoad(doc, dir, 700, &b700);
  TJwwData v699 = SaveAndLoad(doc, dir, 699, &b699);
  EXPECT_EQ(b700.size(), b699.size() + 4) << "699 has no picture section";
  EXPECT_EQ(Hex(b700.substr(b700.size() - 4)), "00 00 00 00");
  EXPECT_EQ(v699.EntNo, v700.EntNo);
  EXPECT_EQ(v699.EntSunpo, v700.EntSunpo);
  // Written at 600 the drawing keeps 15-byte attributes and SXF parts, and adds no pictures.
  std::string b600;
  TJwwData v600 = SaveAndLoad(doc, dir, 600, &b600);
  EXPECT_EQ(v600.EntSunpo, v700.EntSunpo);
  EXPECT_EQ(Save(v600, dir / "again600.jww", 600), b600);
}

TEST(Driver, FileCheckAndFileInAgree) {
  ScratchDir dir;
  TJwwData doc = RichDrawing(600);
  std::string bytes = Save(doc, dir / "d.jww", 600);
  for (auto [v, ok] : {std::pair{0x25D, true}, {0x2BD, false}, {0xDB, false}}) {
    bytes[8] = static_cast<char>(v & 0xFF);
    bytes[9] = static_cast<char>(v >> 8);
    WriteFile(dir / "v.jww", bytes);
    TJwwData a, b;
    EXPECT_EQ(a.FileCheck(dir / "v.jww"), ok) << v;
    EXPECT_EQ(b.FileIn(dir / "v.jww"), ok) << v;
  }
}

TEST(Driver, TheTraceNamesWhatLiesWhere) {
  ScratchDir dir;
  TJwwData doc = RichDrawing(700);
  Save(doc, dir / "d.jww", 700);
  TJwwData back;
  std::vector<TJwwTracePoint> trace;
  ASSERT_TRUE(back.FileIn(dir / "d.jww", trace));
  std::string all;
  for (const auto& t : trace) all += t.what + "\n";
  EXPECT_NE(all.find("entity list object 0: CDataSen #0"), std::string::npos) << all;
  EXPECT_NE(all.find("block definition 1 object 0: CDataTen #0"), std::string::npos) << all;
  EXPECT_NE(all.find("pictures"), std::string::npos);
  for (size_t i = 1; i < trace.size(); ++i) EXPECT_GE(trace[i].offset, trace[i - 1].offset);
}

// ---- Saving ----

TEST(Save, AMissingFolderFailsAndLeavesNothing) {
  ScratchDir dir;
  TJwwData doc = RichDrawing(600);
  EXPECT_FALSE(doc.FileOut(dir / "no" / "such.jww", 600));
  EXPECT_EQ(doc.LastError.kind, TJwwErrorKind::Open);
  EXPECT_TRUE(FilesIn(dir.path()).empty());
}

TEST(Save, ReplacesAnExistingFileOrRefusesTo) {
  ScratchDir dir;
  TJwwData doc = RichDrawing(600);
  WriteFile(dir / "d.jww", "old");
  EXPECT_FALSE(doc.FileOut(dir / "d.jww", 600, TJwwSaveMode::NoReplace));
  EXPECT_EQ(ReadFile(dir / "d.jww"), "old");
  EXPECT_TRUE(doc.FileOut(dir / "d.jww", 600));
  TJwwData back;
  EXPECT_TRUE(back.FileIn(dir / "d.jww"));
  EXPECT_EQ(FilesIn(dir.path()), std::vector<std::string>{"d.jww"});
  EXPECT_TRUE(doc.FileOut(dir / "new.jww", 600, TJwwSaveMode::NoReplace));
}

// A name at the file system's limit saves, whatever the temporary name on the way; one past it
// fails with its own reason, never as a taken name, and leaves nothing.
TEST(Save, NamesAtTheFileSystemsLimitAndPastIt) {
  ScratchDir dir;
  TJwwData doc = RichDrawing(600);
  const std::string atLimit = std::string(251, 'a') + ".jww";
  for (const TJwwSaveMode mode : {TJwwSaveMode::NoReplace, TJwwSaveMode::Replace}) {
    EXPECT_TRUE(doc.FileOut(dir / atLimit, 600, mode)) << doc.FailureText();
    std::filesystem::remove(dir / atLimit);
    const std::filesystem::path past = dir / (std::string(252, 'a') + ".jww");
    EXPECT_FALSE(doc.FileOut(past, 600, mode));
    EXPECT_EQ(doc.LastError.kind, TJwwErrorKind::Refused);
    EXPECT_EQ(doc.FailureText(), "destination name too long for the file system: " + past.string());
    EXPECT_TRUE(FilesIn(dir.path()).empty());
  }
  std::filesystem::create_directory(dir / "folder.jww");
  EXPECT_FALSE(doc.FileOut(dir / "folder.jww", 600, TJwwSaveMode::NoReplace));
  EXPECT_EQ(doc.LastError.kind, TJwwErrorKind::Exists) << "a folder takes the name";
}

#ifndef _WIN32  // file size limits are a POSIX facility
// Runs FileOut in a child process whose files may not grow beyond `limit` bytes.
bool SaveUnderSizeLimit(TJwwData& doc, const std::filesystem::path& path, rlim_t limit) {
  return SucceedsUnder({limit, false}, [&] { return doc.FileOut(path, 600) ? 0 : 1; });
}

TEST(Save, AFullDiskLeavesTheOldFileAndNoTemporaryFile) {
  ScratchDir dir;
  TJwwData doc = RichDrawing(600);
  for (int i = 0; i < 5000; ++i) Append(doc, Line(i, 0, i, 1));
  WriteFile(dir / "d.jww", "old drawing");
  EXPECT_FALSE(SaveUnderSizeLimit(doc, dir / "d.jww", 100000));
  EXPECT_EQ(ReadFile(dir / "d.jww"), "old drawing");
  EXPECT_FALSE(SaveUnderSizeLimit(doc, dir / "new.jww", 100000));
  EXPECT_EQ(FilesIn(dir.path()), std::vector<std::string>{"d.jww"});
  EXPECT_TRUE(SaveUnderSizeLimit(doc, dir / "new.jww", 10000000));
}
#endif

TEST(Save, ADocumentLeftByAFailedLoadWritesWhatItHolds) {
  ScratchDir dir;
  TJwwData doc = RichDrawing(600);
  const std::string bytes = Save(doc, dir / "d.jww", 600);
  WriteFile(dir / "cut.jww", bytes.substr(0, bytes.size() - 40));
  TJwwData back;
  ASSERT_FALSE(back.FileIn(dir / "cut.jww"));
  ASSERT_TRUE(back.FileOut(dir / "w.jww", 600)) << back.FailureText();
  TJwwData again;
  EXPECT_TRUE(again.FileIn(dir / "w.jww")) << again.FailureText();
}

// A drawing loaded for conversion saves what a load that decodes every record saves, in the
// version read and in others, after points are dropped and one appended, and from a copy; and
// decoded whole it is that load.
TEST(KeptDrawing, SavesAndDecodesAsAWholeLoad) {
  struct Case {
    int readVer, writeVer;
    bool unicode;
  };
  const Case cases[] = {{250, 250, false}, {351, 351, false}, {420, 420, false},
                        {600, 600, false}, {700, 700, false}, {700, 700, true},
                        {600, 400, false}, {700, 600, true},  {300, 700, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.readVer << " -> " << c.writeVer << (c.unicode ? " u" : ""));
    ScratchDir dir;
    TJwwData doc = RichDrawing(c.readVer);
    if (c.unicode) doc.StrForm = TJwwTextForm::Unicode;
    // Texts the writer cleans, one it rewrites, a long one, an empty one, and repeats.
    for (const char* t : {"a^mb\\nc",
                          "\x01"
                          "ctl",
                          "^@BM%temp%x.bmp,1,1", "", "文字列", "文字列"})
      Append(doc, Text(t));
    Append(doc, Text(std::string(300, 'L') + "長い"));
    TEntJwwMoji font = Text("フォント");
    font.strFontName = "ＭＳ ゴシック";
    Append(doc, font);
    Append(doc, Solid(3));
    Append(doc, Dimension(0, 0, 50, 0, false));
    Save(doc, dir / "d.jww", c.readVer);

    TJwwData decoded;
    TKeptDrawing kept;
    ASSERT_TRUE(decoded.FileIn(dir / "d.jww")) << decoded.FailureText();
    ASSERT_TRUE(kept.FileIn(dir / "d.jww")) << kept.Doc.FailureText();
    EXPECT_EQ(kept.Doc.EntTen, decoded.EntTen) << "points are decoded";
    ASSERT_EQ(kept.Doc.EntBlockDef.size(), decoded.EntBlockDef.size());
    for (size_t i = 0; i < kept.Doc.EntBlockDef.size(); ++i) {
      EXPECT_EQ(kept.Doc.EntBlockDef[i].ref_flag, decoded.EntBlockDef[i].ref_flag) << i;
      EXPECT_EQ(kept.Doc.EntBlockDef[i].ref_no, decoded.EntBlockDef[i].ref_no) << i;
    }
    EXPECT_EQ(kept.Doc.EntBlockNum, decoded.EntBlockNum);
    EXPECT_EQ(kept.Doc.StrForm, decoded.StrForm);

    for (TJwwData* d : {&decoded, &kept.Doc}) {
      for (TEntJwwNo& e : OrderInUse(d->EntNo, d->Enthd.n1))
        if (e.EntType == kTen) e.EntType = kDropped;
      d->EntTenN = 0;
      Append(*d, Point(7, 8, true));
    }
    TJwwData whole;
    ASSERT_TRUE(kept.Decode(whole)) << whole.FailureText();
    ExpectSameEntities(whole, decoded);
    EXPECT_EQ(whole.Enthd.n1, decoded.Enthd.n1);
    EXPECT_EQ(whole.EntBlock, decoded.EntBlock);
    EXPECT_EQ(std::tie(whole.EntLineN, whole.EntEnkoN, whole.EntTenN, whole.EntMojiN,
                       whole.EntSunpoN, whole.EntSolidN, whole.EntBlockN),
              std::tie(decoded.EntLineN, decoded.EntEnkoN, decoded.EntTenN, decoded.EntMojiN,
                       decoded.EntSunpoN, decoded.EntSolidN, decoded.EntBlockN));
    EXPECT_EQ(whole.EntBlockDef, decoded.EntBlockDef);
    EXPECT_EQ(whole.EntBlockTree, decoded.EntBlockTree);

    const std::string want = Save(decoded, dir / "decoded.jww", c.writeVer);
    ASSERT_TRUE(kept.FileOut(dir / "kept.jww", c.writeVer)) << kept.Doc.FailureText();
    EXPECT_EQ(ReadFile(dir / "kept.jww"), want);
    TKeptDrawing copy = kept;
    ASSERT_TRUE(copy.FileOut(dir / "copy.jww", c.writeVer)) << copy.Doc.FailureText();
    EXPECT_EQ(ReadFile(dir / "copy.jww"), want);
  }
}

// The document of a drawing loaded for conversion holds what its fields say: its lists list
// its points, by their index, and its counts count what it holds.
TEST(KeptDrawing, ItsDocumentHoldsThePointsAndEmptiesWithoutTheFile) {
  ScratchDir dir;
  TJwwData doc = RichDrawing(600);
  Append(doc, Point(1, 2, false));
  Append(doc.EntBlockDef[0], Point(3, 4, true));
  Save(doc, dir / "d.jww", 600);
  TKeptDrawing kept;
  ASSERT_TRUE(kept.FileIn(dir / "d.jww"));
  const TJwwData& d = kept.Doc;
  auto onlyPoints = [](const std::vector<TEntJwwNo>& order, int32_t len,
                       const std::vector<TEntJwwTen>& points, int32_t live) {
    EXPECT_EQ(static_cast<size_t>(len), order.size());
    EXPECT_EQ(static_cast<size_t>(live), points.size());
    for (size_t i = 0; i < order.size(); ++i)
      EXPECT_EQ(order[i], (TEntJwwNo{kTen, static_cast<int32_t>(i)}));
  };
  onlyPoints(d.EntNo, d.Enthd.n1, d.EntTen, d.EntTenN);
  EXPECT_GT(d.EntTenN, 0);
  EXPECT_TRUE(d.EntLine.empty() && d.EntEnko.empty() && d.EntMoji.empty() && d.EntSunpo.empty() &&
              d.EntSolid.empty() && d.EntBlock.empty());
  EXPECT_EQ(d.EntLineN + d.EntEnkoN + d.EntMojiN + d.EntSunpoN + d.EntSolidN + d.EntBlockN, 0);
  for (const TEntJwwBlockDef& def : BlockDefs(d)) onlyPoints(def.mNo, def.N, def.mTen, def.mTenN);
  kept.DataFree();
  EXPECT_TRUE(kept.FileOut(dir / "empty.jww", 600)) << kept.Doc.FailureText();
}

#ifndef _WIN32  // Windows keeps writers out of a file open for reading
TEST(KeptDrawing, ASourceChangedOnDiskFailsTheSaveAndLeavesNoFile) {
  ScratchDir dir;
  TJwwData doc = RichDrawing(700);
  const std::string bytes = Save(doc, dir / "d.jww", 700);
  std::string sameSize = bytes;
  sameSize[bytes.size() / 2] ^= 0x01;
  for (const std::string& changed :
       {bytes.substr(0, bytes.size() - 30), bytes + "more", sameSize}) {
    WriteFile(dir / "d.jww", bytes);
    // Saved a while ago, as a drawing usually is: the rewrite below is a later write.
    std::filesystem::last_write_time(
        dir / "d.jww", std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    TKeptDrawing kept;
    ASSERT_TRUE(kept.FileIn(dir / "d.jww"));
    WriteFile(dir / "d.jww", changed);
    EXPECT_FALSE(kept.FileOut(dir / "out.jww", 700));
    EXPECT_EQ(kept.Doc.LastError.kind, TJwwErrorKind::Changed) << kept.Doc.FailureText();
    EXPECT_EQ(FilesIn(dir.path()), (std::vector<std::string>{"d.jww"}));
  }
}
#endif

}  // namespace
